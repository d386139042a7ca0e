// Float text and parsing: the printf route gives the standard library's answers, bit for bit.
#include "engine/float_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace eng {
namespace {

// The converter reports its end through r.ptr and the buffer is not read as a C string, so the
// text is built from that range alone.
std::string text(float f) {
  char buf[64];
  auto r = printf_chars::floatToChars(buf, buf + sizeof buf, f);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}

// The shorter of fixed and exponent form wins, and fixed wins a tie: 0.001 and 1e-03 both take
// five characters, while 0.0001 takes six against five for 1e-04. Fixed form writes a large whole
// number exactly: 90282311680 has 11 characters, one fewer than 9.028231e+10.
TEST(FloatChars, ShortestTextInTheShorterForm) {
  const float big = 1e10f, tiny = 1e-7f;
  struct Case {
    float f;
    const char* expected;
  } cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {1.0f, "1"},
      {0.1f, "0.1"},
      {-2.5f, "-2.5"},
      {100.0f, "100"},
      {123456.0f, "123456"},
      {1e7f, "1e+07"},
      {1234567.0f, "1234567"},
      {9.0282311680e10f, "90282311680"},
      {big, "1e+10"},
      {1.5e10f, "1.5e+10"},
      {0.001f, "0.001"},
      {0.0001f, "1e-04"},
      {tiny, "1e-07"},
      {1.25e-5f, "1.25e-05"},
      {16777216.0f, "16777216"},
      {0.3f, "0.3"},
      {1.0f / 3.0f, "0.33333334"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(c.f), c.expected) << c.expected;

  // 0.125 needs five characters and only three fit, so an error is expected, not shortened text.
  char small[3];
  EXPECT_EQ(printf_chars::floatToChars(small, small + sizeof small, 0.125f).ec,
            std::errc::value_too_large);
}

TEST(FloatChars, ParsesWhatFromCharsReadsAndStopsWhereItStops) {
  struct Case {
    const char* in;
    std::size_t used;  // 0: not a number
    double value;
  } cases[] = {
      {"1.5", 3, 1.5},  {"-0.25x", 5, -0.25}, {"2e3", 3, 2000},     {"2e", 1, 2},
      {".5", 2, 0.5},   {"5.", 2, 5},         {"inf", 3, INFINITY}, {"-Infinity", 9, -INFINITY},
      {"+1", 0, 0},     {" 1", 0, 0},         {".", 0, 0},          {"", 0, 0},
      {"1e400", 5, -1},  // out of range: the value is left alone
  };
  for (const Case& c : cases) {
    // A marker no valid row produces: the 1e400 row expects to find it still there, which shows
    // that an out-of-range result is not written.
    double d = -1;
    const char* end = c.in + std::strlen(c.in);
    auto r = printf_chars::charsToDouble(c.in, end, d);
    if (c.used == 0) {
      EXPECT_EQ(r.ec, std::errc::invalid_argument) << c.in;
      EXPECT_EQ(r.ptr, c.in) << c.in;
      continue;
    }
    // The end pointer shows how much was read: for "2e" it is 1, because an exponent without
    // digits is left unread.
    EXPECT_EQ(static_cast<std::size_t>(r.ptr - c.in), c.used) << c.in;
    EXPECT_EQ(d, c.value) << c.in;
  }
  float f = 0;
  // NaN equals nothing, itself included, so it cannot be a row of the table. The end is nan + 6,
  // which leaves out the terminating zero.
  const char nan[] = "nan(1)";
  EXPECT_EQ(printf_chars::charsToFloat(nan, nan + 6, f).ptr, nan + 6);
  EXPECT_TRUE(std::isnan(f));
}

#if defined(__cpp_lib_to_chars)
// Random bit patterns and every power of ten: the same text as to_chars, the same value back.
TEST(FloatChars, AgreesWithTheStandardLibrary) {
  std::mt19937 rng(7);
  int compared = 0;
  // A failed ASSERT leaves only this lambda, so the loops go on and compared counts just the
  // floats that passed every check.
  auto check = [&](float f) {
    char a[64], b[64];
    auto ra = std::to_chars(a, a + sizeof a, f);
    auto rb = printf_chars::floatToChars(b, b + sizeof b, f);
    std::string sa(a, ra.ptr), sb(b, rb.ptr);
    ASSERT_EQ(sa, sb) << std::bit_cast<std::uint32_t>(f);
    float fa = 0, fb = 0;
    double da = 0, db = 0;
    std::from_chars(sa.data(), sa.data() + sa.size(), fa);
    printf_chars::charsToFloat(sb.data(), sb.data() + sb.size(), fb);
    std::from_chars(sa.data(), sa.data() + sa.size(), da);
    printf_chars::charsToDouble(sb.data(), sb.data() + sb.size(), db);
    // Bits are compared because == would take 0 and -0 for the same value.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(fa), std::bit_cast<std::uint32_t>(fb)) << sa;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(da), std::bit_cast<std::uint64_t>(db)) << sa;
    ++compared;
  };
  for (int i = 0; i < 200000; ++i) {
    float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (!std::isnan(f)) check(f);
  }
  // From the smallest subnormal, which 1e-45 rounds to, up to the largest power of ten a float can
  // hold.
  for (int e = -45; e <= 38; ++e) check(std::pow(10.0f, static_cast<float>(e)));
  for (int cents = 0; cents < 10000; ++cents) check(static_cast<float>(cents) / 100.0f);
  // About one pattern in 256 is a NaN and is skipped, some 780 of them; the 84 powers and 10000
  // cents more than make up for that.
  EXPECT_GT(compared, 200000);
}
#endif

}  // namespace
}  // namespace eng
