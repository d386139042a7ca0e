// The fire pool, the star effect, the haptic presets and the animation event forwarder.
#include <gtest/gtest.h>

#include "effects/animation_event.h"
#include "support/test_board.h"

namespace mf::test {
namespace {

TEST(EffectManagerPool, FiftyChildrenUsedRoundRobin) {
  TestBoard mw(uniformBoard(1, ".."), kHeld);
  mw.frames(1);
  ASSERT_EQ(mw.effects().fireEffectList.size(), 50u);
  for (const auto& fx : mw.effects().fireEffectList)
    EXPECT_EQ(fx->object().parent(), &mw.effects().object());
  for (int i = 0; i < 51; ++i) mw.effects().PlayFireEffect({static_cast<float>(i), 0, 0});
  const auto& first = mw.effects().fireEffectList[0];
  EXPECT_EQ(first->playCount(), 2) << "the 51st call uses the first effect again";
  EXPECT_EQ(first->object().position(), (eng::Vec3{50, 0, 0}));
  EXPECT_EQ(mw.effects().fireEffectList[1]->playCount(), 1);
  EXPECT_EQ(mw.effects().fireEffectCount, 1);
}

TEST(EffectManagerStar, RemovesItselfAfterThreeSeconds) {
  TestBoard mw(uniformBoard(1, ".."), kHeld);
  mw.frames(1);
  std::size_t before = mw.world().objects().size();
  mw.effects().AddStarEffect({1, 2, 3});
  EXPECT_EQ(mw.effects().starEffects(), 1);
  EXPECT_EQ(mw.world().objects().size(), before + 1) << "a star is a new object, not pooled";
  mw.frames(179);  // 2.98 s
  EXPECT_EQ(mw.effects().starEffects(), 1);
  mw.frames(2);
  EXPECT_EQ(mw.effects().starEffects(), 0);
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
    TestBoard mw(uniformBoard(1, ".."), kHeld);
    (mw.sound().*c.op)();
    ASSERT_EQ(mw.s.haptics.plays.size(), 1u);
    EXPECT_EQ(mw.s.haptics.plays[0].preset, c.preset);
  }
}

TEST(AnimationEventForward, AnyValueRunsTheWholeListInOrder) {
  TestBoard mw(uniformBoard(1, ".."), kHeld);
  auto* ev = mw.world().createObject("Clip")->addComponent<AnimationEvent>();
  std::vector<int> calls;
  ev->animEvent = {[&] { calls.push_back(1); }, nullptr, [&] { calls.push_back(2); }};
  for (int x : {0, -7, 123456}) ev->_OnUpdateValue(x);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1, 2, 1, 2}));
}

}  // namespace
}  // namespace mf::test
