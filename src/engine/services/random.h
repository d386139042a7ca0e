// The game's one seedable uniform random generator, identical on every platform.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace eng {

// std::mt19937 is fully specified by the standard; the library's distributions are not, so the
// mapping of its 32-bit words to ranges is our own.
class Random {
 public:
  explicit Random(std::uint32_t seed = 1) { this->seed(seed); }
  void seed(std::uint32_t s);
  // Uniform in a .. b-1 (the upper bound is excluded); a when b <= a, drawing nothing.
  int range(int a, int b);
  // Uniform in [a, b], both ends included (either order of a and b).
  float range(float a, float b);
  std::uint64_t draws() const { return draws_; }  // range() calls since the last seed()

  // One integer draw as it was made: the range asked for and the result.
  struct Draw {
    int a = 0, b = 0, value = 0;
    bool operator==(const Draw&) const = default;
  };
  // From now on every integer draw is appended to `log` (null stops): lets a test pin the order
  // of a routine's draws, which decides every later result of the seeded game.
  void recordDraws(std::vector<Draw>* log) { log_ = log; }
  std::uint32_t seedValue() const { return seed_; }

 private:
  int drawInt(int a, int b);

  std::mt19937 engine_;
  std::uint32_t seed_ = 1;
  std::uint64_t draws_ = 0;
  std::vector<Draw>* log_ = nullptr;
};

}  // namespace eng
