// Keeps the test binary non-empty while the suite grows.
#include <gtest/gtest.h>
TEST(Smoke, Builds) { SUCCEED(); }
