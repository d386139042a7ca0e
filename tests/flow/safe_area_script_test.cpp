// The safe-area fitter: anchors from the safe area over the canvas, re-applied after a turn of
// the device or a change of the safe area.
#include <gtest/gtest.h>

#include "flow/safe_area_script.h"
#include "support/test_board.h"

namespace mf {
namespace {

struct Fitted {
  test::TestBoard b{{}, test::kHeld};
  eng::RectTransform* panel = nullptr;
  SafeAreaScript* script = nullptr;
  explicit Fitted(eng::Rect safe) {
    b.s.device.safe = safe;
    eng::Object* canvas = b.canvas();
    eng::Object* o = b.world().createObject("SafeArea", canvas);
    panel = o->addComponent<eng::RectTransform>();
    panel->sizeDelta = {-4, -6};  // the scene's offsets are left alone
    script = o->addComponent<SafeAreaScript>();
    script->canvas = canvas->getComponent<eng::Canvas>();
    b.world().awakeNew();
    b.frames(1);
  }
};

TEST(SafeAreaScript, FullScreenSafeAreaGivesTheWholeCanvas) {
  Fitted f({0, 0, 1080, 1920});
  EXPECT_EQ(f.script->panelSafeArea.get(), f.panel);
  EXPECT_EQ(f.panel->anchorMin, (eng::Vec2{0, 0}));
  EXPECT_EQ(f.panel->anchorMax, (eng::Vec2{1, 1}));
  EXPECT_EQ(f.panel->sizeDelta, (eng::Vec2{-4, -6}));
}

TEST(SafeAreaScript, NotchedSafeAreaIsAFractionOfTheCanvas) {
  Fitted f({0, 96, 1080, 1728});
  EXPECT_EQ(f.panel->anchorMin, (eng::Vec2{0, 96.0f / 1920}));
  EXPECT_EQ(f.panel->anchorMax, (eng::Vec2{1, 1824.0f / 1920}));
}

TEST(SafeAreaScript, ReappliesOnlyAfterTheScreenChanged) {
  Fitted f({0, 0, 1080, 1920});
  // Unchanged screen: the fitter leaves the panel as it is.
  f.panel->anchorMin = {0.25f, 0.25f};
  f.b.frames(2);
  EXPECT_EQ(f.panel->anchorMin, (eng::Vec2{0.25f, 0.25f}));

  // Turning the device re-applies, from the safe area of that moment.
  f.b.s.device.orient = eng::Orientation::LandscapeLeft;
  f.b.s.device.width = 1920;
  f.b.s.device.height = 1080;
  f.b.s.device.safe = {96, 0, 1728, 1080};
  f.b.frames(1);
  EXPECT_EQ(f.panel->anchorMin, (eng::Vec2{96.0f / 1920, 0}));
  EXPECT_EQ(f.panel->anchorMax, (eng::Vec2{1824.0f / 1920, 1}));
}

TEST(SafeAreaScript, ASafeAreaChangeAloneAlsoReapplies) {
  Fitted f({0, 0, 1080, 1920});
  f.b.s.device.safe = {0, 0, 1080, 1800};
  f.b.frames(1);
  EXPECT_EQ(f.panel->anchorMax, (eng::Vec2{1, 1800.0f / 1920}));
}

// Without its own rectangle the script has no panel; without a canvas it leaves the panel's
// anchors as the scene set them, also when a turn of the device asks it to apply again.
TEST(SafeAreaScript, WithoutAPanelOrCanvasNothingHappens) {
  test::TestBoard b({}, test::kHeld);
  b.s.device.safe = {0, 96, 1080, 1728};
  SafeAreaScript* loose = b.world().createObject("Loose")->addComponent<SafeAreaScript>();
  eng::Object* o = b.world().createObject("NoCanvas", b.canvas());
  auto* panel = o->addComponent<eng::RectTransform>();
  panel->anchorMin = {0.2f, 0.3f};
  panel->anchorMax = {0.7f, 0.8f};
  SafeAreaScript* noCanvas = o->addComponent<SafeAreaScript>();
  b.world().awakeNew();
  b.frames(1);
  b.s.device.orient = eng::Orientation::LandscapeRight;
  b.frames(3);
  EXPECT_EQ(loose->panelSafeArea.get(), nullptr);
  EXPECT_EQ(noCanvas->panelSafeArea.get(), panel);
  EXPECT_EQ(panel->anchorMin, (eng::Vec2{0.2f, 0.3f}));
  EXPECT_EQ(panel->anchorMax, (eng::Vec2{0.7f, 0.8f}));
}

}  // namespace
}  // namespace mf
