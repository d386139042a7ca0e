// The banner strip: screen width by a tenth of the screen height (a thirteenth on a tablet of
// the one family), placed half a strip above its anchor.
#include <gtest/gtest.h>

#include "flow/banner_ui.h"
#include "flow/screen_setup.h"
#include "support/test_board.h"

namespace mf {
namespace {

// Sets a model and screen size on a simulated device, wakes a strip that carries BannerUI, and
// reads the resulting rectangle back. The strip is as wide as the screen, its height is the screen
// height over a divisor chosen from the model, and it is raised by half its own height. The device
// must be set up before awakeNew(), since the size is taken then and not updated later. The first
// test builds the strip through addScreenComponents, the others add the components by hand.
TEST(BannerUI, StripSizeByModelAt1920Pixels) {
  struct Case {
    const char* model;
    float oran;
  } cases[] = {{"iPad13,4", 13}, {"iPad", 13},     {"iPhone15,2", 10},
               {"Pixel 7", 10},  {"SM-G991B", 10}, {"ipad mini", 10},
               {"", 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    // A new board for each case keeps the device and strip of one model from affecting the next.
    test::TestBoard b({}, test::kHeld);
    b.s.device.model = c.model;
    b.s.device.width = 1080;
    b.s.device.height = 1920;
    eng::Object* canvas = b.canvas();
    eng::Object* strip = b.world().createObject("BannerStrip", canvas);
    ScreenSetup setup;
    setup.canvas = canvas;
    setup.bannerStrip = strip;
    setup.advertManager = false;
    BannerUI* banner = addScreenComponents(b.world(), setup).banner;
    b.world().awakeNew();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(BannerUI::instance.get(), banner);
    EXPECT_EQ(banner->BannerOran, c.oran);
    EXPECT_EQ(banner->witdh, 1080);
    EXPECT_EQ(banner->height, 1920);
    EXPECT_EQ(banner->bannerBackGround.get(), strip->getComponent<eng::Image>());
    auto* rect = strip->getComponent<eng::RectTransform>();
    // At 1920 pixels a divisor of 10 gives a height of 192 and a lift of 96; 13 gives about 147.7
    // and 73.8.
    EXPECT_EQ(rect->sizeDelta, (eng::Vec2{1080, 1920 / c.oran}));
    EXPECT_EQ(rect->anchoredPosition, (eng::Vec2{0, 1920 / (2 * c.oran)}));
    // Bottom-centre anchor: the strip covers the bottom of the screen exactly.
    eng::Rect r = eng::screenRectOf(*strip);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.height, 1920 / c.oran);
  }
}

TEST(BannerUI, AndroidStripIs192HighAt96) {
  test::TestBoard b({}, test::kHeld);
  b.s.device.model = "Pixel 7";
  b.s.device.height = 1920;
  eng::Object* strip = b.world().createObject("BannerStrip", b.canvas());
  // The rectangle and the image are in place before BannerUI is added and woken.
  strip->addComponent<eng::RectTransform>();
  strip->addComponent<eng::Image>();
  strip->addComponent<BannerUI>();
  b.world().awakeNew();
  auto* rect = strip->getComponent<eng::RectTransform>();
  EXPECT_EQ(rect->sizeDelta.y, 192);
  EXPECT_EQ(rect->anchoredPosition, (eng::Vec2{0, 96}));
}

TEST(BannerUI, SizeIsFixedAtCreationAndCloseHidesTheStrip) {
  test::TestBoard b({}, test::kHeld);
  eng::Object* strip = b.world().createObject("BannerStrip", b.canvas());
  strip->addComponent<eng::RectTransform>();
  strip->addComponent<eng::Image>();
  auto* banner = strip->addComponent<BannerUI>();
  b.world().awakeNew();
  // Resizing on waking only: 2400 pixels would give a height of 240, but the strip stays at the
  // 192 it took from the board's initial screen.
  b.s.device.height = 2400;
  b.frames(2);
  EXPECT_EQ(strip->getComponent<eng::RectTransform>()->sizeDelta.y, 192);
  // Closing switches off the strip's own object, so activeSelf turns false at once, without a
  // frame.
  banner->CloseBannerUI();
  EXPECT_FALSE(strip->activeSelf());
}

}  // namespace
}  // namespace mf
