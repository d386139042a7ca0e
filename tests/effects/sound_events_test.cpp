// The moments a player hears: a turn, a match catching fire and burning away, a goal reached,
// the win; and none of them heard while the stored sound switch is off.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/test_board.h"

namespace mf::test {
namespace {

using eng::SoundEffect;

// Turning cell 16 joins it to 17, which already touches 18: three colour-0 matches burn, and
// the goal of three is reached.
LevelFile burnOnTapLevel() {
  LevelFile l = makeLevel({"-- -- -- -- -- -- -- --",  //
                           "-- -- -- -- -- -- -- --",  //
                           "0v 0h 0v -- -- -- -- --"},
                          20, 3, {{0, 3}});
  l.otoControl = false;
  return l;
}

int count(const TestBoard& g, SoundEffect e) {
  return static_cast<int>(std::count_if(g.s.audio.plays.begin(), g.s.audio.plays.end(),
                                        [e](const auto& p) { return p.effect == e; }));
}

TEST(SoundEvents, ATurnThatBurnsToAWinSoundsEachMoment) {
  struct Case {
    int storedSound;
    bool heard;
  };
  for (Case c : {Case{1, true}, Case{0, false}}) {
    SCOPED_TRACE(c.storedSound);
    TestBoard g(burnOnTapLevel());
    g.s.store.setInt("Sound", c.storedSound);
    g.start();
    g.tap(16);
    g.seconds(4);
    EXPECT_EQ(count(g, SoundEffect::Turn), 1);
    EXPECT_EQ(count(g, SoundEffect::Ignite), 3);
    EXPECT_EQ(count(g, SoundEffect::BurnAway), 3);
    EXPECT_EQ(count(g, SoundEffect::Goal), 1);
    EXPECT_EQ(count(g, SoundEffect::Win), 1);
    EXPECT_EQ(count(g, SoundEffect::Fail), 0);
    for (const auto& p : g.s.audio.plays) EXPECT_EQ(p.heard, c.heard);
  }
}

}  // namespace
}  // namespace mf::test
