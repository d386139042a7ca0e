// Names of orientations and haptic presets, the headless device and the haptics doubles.
#include <gtest/gtest.h>

#include "engine/services/device.h"
#include "engine/services/haptics.h"

namespace eng {
namespace {

// Checks that orientation names parse back to the value they came from, that the headless device
// serves its defaults and logs what is asked of it, and that the haptics doubles follow their
// enable flag. Each test builds its own objects, so no state passes from one to the next.
TEST(Device, OrientationNamesReadBack) {
  for (Orientation o : {Orientation::Portrait, Orientation::PortraitUpsideDown,
                        Orientation::LandscapeLeft, Orientation::LandscapeRight}) {
    // Starts at a value other than o, so a parse that returned true without writing its result
    // would fail the comparison below.
    Orientation back =
        o == Orientation::Portrait ? Orientation::LandscapeRight : Orientation::Portrait;
    ASSERT_TRUE(parseOrientation(orientationName(o), back)) << orientationName(o);
    EXPECT_EQ(back, o);
  }
  EXPECT_STREQ(orientationName(Orientation::PortraitUpsideDown), "portraitUpsideDown");
  // A failed parse must leave the caller's value alone. Matching is by exact case: "Portrait" with
  // a capital is refused.
  Orientation keep = Orientation::LandscapeLeft;
  EXPECT_FALSE(parseOrientation("Portrait", keep));
  EXPECT_FALSE(parseOrientation("", keep));
  EXPECT_EQ(keep, Orientation::LandscapeLeft);
}

TEST(SimDevice, DefaultsFullSafeAreaAndRecordedRequests) {
  SimDevice d;
  EXPECT_EQ(d.modelName(), "Pixel 7");
  EXPECT_EQ(d.orientation(), Orientation::Portrait);
  EXPECT_EQ(d.safeArea(), (Rect{0, 0, 1080, 1920}));
  d.width = 1536;
  d.height = 2048;
  EXPECT_EQ(d.safeArea(), (Rect{0, 0, 1536, 2048}));  // stays full when the screen changes
  d.safe = {0, 100, 1536, 1900};
  EXPECT_EQ(d.safeArea(), (Rect{0, 100, 1536, 1900}));

  d.setKeepAwake(true);
  d.setTargetFrameRate(60);
  d.setKeepAwake(false);
  EXPECT_FALSE(d.keepAwake());
  EXPECT_EQ(d.targetFrameRate(), 60);
  // The lists keep the whole history in order, while the getters give only the latest value.
  EXPECT_EQ(d.keepAwakeCalls, (std::vector<bool>{true, false}));
  EXPECT_EQ(d.frameRateCalls, (std::vector<int>{60}));
}

TEST(Haptics, PresetNamesAndTheEnableFlag) {
  EXPECT_STREQ(presetName(HapticPreset::Success), "success");
  EXPECT_STREQ(presetName(HapticPreset::Failure), "failure");
  EXPECT_STREQ(presetName(HapticPreset::HeavyImpact), "heavy");
  EXPECT_STREQ(presetName(HapticPreset::SoftImpact), "soft");

  RecordingHaptics h;
  h.play(HapticPreset::HeavyImpact);
  h.setEnabled(false);
  h.play(HapticPreset::SoftImpact);
  // A play while disabled is still recorded; the second member holds the flag as it was at that
  // call.
  EXPECT_EQ(h.plays, (std::vector<HapticPlay>{{HapticPreset::HeavyImpact, true},
                                              {HapticPreset::SoftImpact, false}}));

  NullHaptics n;
  n.setEnabled(false);
  n.play(HapticPreset::Success);
  EXPECT_FALSE(n.enabled());
}

}  // namespace
}  // namespace eng
