// The fire pool, the star effect, the haptic presets and the animation event forwarder.
#include <gtest/gtest.h>

#include "effects/animation_event.h"
#include "support/test_board.h"

namespace mf::test {
namespace {

// Plays the pooled fire effects once more than the pool holds, so the last call has to wrap round
// to slot 0.
TEST(EffectManagerPool, FiftyChildrenUsedRoundRobin) {
  TestBoard board(uniformBoard(1, ".."), kHeld);
  board.frames(1);
  ASSERT_EQ(board.effects().fireEffectList.size(), 50u);
  for (const auto& fx : board.effects().fireEffectList)
    EXPECT_EQ(fx->object().parent(), &board.effects().object());
  // The x coordinate carries the call number. Calls 0 and 50 both land on effect 0, so its final x
  // of 50 shows that the later call moved it.
  for (int i = 0; i < 51; ++i) board.effects().PlayFireEffect({static_cast<float>(i), 0, 0});
  const auto& first = board.effects().fireEffectList[0];
  EXPECT_EQ(first->playCount(), 2) << "the 51st call uses the first effect again";
  EXPECT_EQ(first->object().position(), (eng::Vec3{50, 0, 0}));
  EXPECT_EQ(board.effects().fireEffectList[1]->playCount(), 1);
  // The counter wraps with the pool instead of totalling the plays: 51 calls over 50 slots leave
  // it at 1.
  EXPECT_EQ(board.effects().fireEffectCount, 1);
}

TEST(EffectManagerStar, RemovesItselfAfterThreeSeconds) {
  TestBoard board(uniformBoard(1, ".."), kHeld);
  board.frames(1);
  // Counted after the first frame, so objects made during start-up are already included.
  std::size_t before = board.world().objects().size();
  board.effects().AddStarEffect({1, 2, 3});
  EXPECT_EQ(board.effects().starEffects(), 1);
  EXPECT_EQ(board.world().objects().size(), before + 1) << "a star is a new object, not pooled";
  board.frames(179);  // 2.98 s
  EXPECT_EQ(board.effects().starEffects(), 1);
  // 179 + 2 = 181 frames, 3.02 s: one frame past the limit, as the check before was one frame
  // short of it.
  board.frames(2);
  EXPECT_EQ(board.effects().starEffects(), 0);
}

TEST(SoundManagerPresets, EachOperationPlaysItsPresetOnce) {
  struct Case {
    void (SoundManager::*op)();
    eng::HapticPreset preset;
  };
  const Case cases[] = {{&SoundManager::Burn, eng::HapticPreset::HeavyImpact},
                        {&SoundManager::HotClick, eng::HapticPreset::Success},
                        {&SoundManager::DuckDown, eng::HapticPreset::SoftImpact},
                        {&SoundManager::NoBurn, eng::HapticPreset::Failure}};
  for (const Case& c : cases) {
    // A new board for each operation, so the list of plays starts empty and a size of one counts
    // this call alone.
    TestBoard board(uniformBoard(1, ".."), kHeld);
    (board.sound().*c.op)();
    ASSERT_EQ(board.s.haptics.plays.size(), 1u);
    EXPECT_EQ(board.s.haptics.plays[0].preset, c.preset);
  }
}

TEST(AnimationEventForward, AnyValueRunsTheWholeListInOrder) {
  TestBoard board(uniformBoard(1, ".."), kHeld);
  auto* ev = board.world().createObject("Clip")->addComponent<AnimationEvent>();
  std::vector<int> calls;
  // The null entry sits in the middle: it must be skipped without ending the list, or the 2 would
  // be missing.
  ev->animEvent = {[&] { calls.push_back(1); }, nullptr, [&] { calls.push_back(2); }};
  for (int x : {0, -7, 123456}) ev->_OnUpdateValue(x);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1, 2, 1, 2}));
}

}  // namespace
}  // namespace mf::test
