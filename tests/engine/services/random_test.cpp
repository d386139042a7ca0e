// The seeded generator: range bounds and reproducible sequences.
#include "engine/services/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace eng {
namespace {

TEST(Random, IntegerRangeExcludesTheUpperBound) {
  struct Case {
    int a, b;
  };
  const Case cases[] = {{0, 1},
                        {0, 2},
                        {0, 3},
                        {-5, 5},
                        {1, 6},
                        {INT_MIN, INT_MAX},
                        {INT_MIN, INT_MIN + 2},
                        {INT_MAX - 2, INT_MAX}};
  Random r(7);
  for (const auto& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = r.range(c.a, c.b);
      ASSERT_GE(v, c.a) << c.a << ".." << c.b;
      ASSERT_LT(v, c.b) << c.a << ".." << c.b;
      seen.insert(v);
    }
    // Small ranges are covered completely: no value is unreachable.
    long long width = static_cast<long long>(c.b) - c.a;
    if (width <= 10) {
      EXPECT_EQ(static_cast<long long>(seen.size()), width) << c.a << ".." << c.b;
    }
  }
}

TEST(Random, EmptyOrReversedIntegerRangeGivesTheLowerArgument) {
  Random r(3), fresh(3);
  EXPECT_EQ(r.range(4, 4), 4);
  EXPECT_EQ(r.range(9, 2), 9);
  // Nothing was drawn from the sequence.
  EXPECT_EQ(r.range(0, 1000), fresh.range(0, 1000));
}

TEST(Random, FloatRangeIncludesBothEndsInEitherOrder) {
  Random r(11);
  for (int i = 0; i < 2000; ++i) {
    float v = r.range(-1.5f, 2.5f);
    ASSERT_GE(v, -1.5f);
    ASSERT_LE(v, 2.5f);
    float w = r.range(1.0f, 0.0f);
    ASSERT_GE(w, 0.0f);
    ASSERT_LE(w, 1.0f);
  }
  EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
}

TEST(Random, SameSeedSameSequenceOnEveryPlatform) {
  // Pinned: the first words of mt19937 seeded with 1 mapped by our own rule, so a change of
  // engine or a switch to the library's distributions shows here.
  Random r(1);
  std::vector<int> got;
  for (int i = 0; i < 5; ++i) got.push_back(r.range(0, 100));
  EXPECT_EQ(got, (std::vector<int>{45, 39, 24, 68, 63}));
  EXPECT_EQ(r.draws(), 5u);

  r.seed(1);
  EXPECT_EQ(r.draws(), 0u);
  EXPECT_EQ(r.range(0, 100), 45);

  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    int x = a.range(0, 1 << 30);
    ASSERT_EQ(x, b.range(0, 1 << 30));
    ASSERT_EQ(a.range(0.0f, 1.0f), b.range(0.0f, 1.0f));
    differs = differs || x != c.range(0, 1 << 30);
    c.range(0.0f, 1.0f);
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace eng
