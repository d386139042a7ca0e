// What the page reads from a browser: model names from user agents, safe areas from insets.
#include "frontend/browser_device.h"

#include <gtest/gtest.h>

namespace {

TEST(BrowserDevice, ModelNameFromTheUserAgent) {
  struct Case {
    const char* ua;
    int touchPoints;
    const char* model;
  } cases[] = {
      {"Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15", 5, "iPhone"},
      {"Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X) AppleWebKit/605.1.15", 5, "iPad"},
      // An iPad asking for the desktop page, and a real Mac.
      {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15", 5, "iPad"},
      {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15", 0, "Desktop"},
      {"Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Chrome/120 Mobile", 5,
       "Pixel 8"},
      {"Mozilla/5.0 (Linux; U; Android 4.4; en-us; Nexus 5 Build/KOT49H) AppleWebKit/534.30", 5,
       "Nexus 5"},
      {"Mozilla/5.0 (Linux; Android 10; K) AppleWebKit/537.36 Chrome/120 Mobile", 5, "Android"},
      {"Mozilla/5.0 (Linux; Android 13", 5, "Android"},  // cut short
      {"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 Chrome/120", 0, "Desktop"},
      {"", 0, "Desktop"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fe::modelFromUserAgent(c.ua, c.touchPoints), c.model) << c.ua;
}

TEST(BrowserDevice, SafeAreaIsThePartOfTheLetterboxedScreenInsideTheInsets) {
  struct Case {
    float w, h;
    fe::Insets insets;
    eng::Rect want;  // device pixels of a 1080 x 1920 screen; zero = the whole screen
  } cases[] = {
      {390, 844, {}, {}},
      // A 390 x 844 page shows the screen 390 x 693 with 75.5-pixel bars: a 47-pixel notch
      // and a 34-pixel home bar fall in the bars.
      {390, 844, {47, 0, 34, 0}, {}},
      // A page of the screen's own shape loses the notch and the home bar (x 1920 / 693).
      {360, 640, {48, 0, 32, 0}, {0, 96, 1080, 1920 - 96 - 144}},
      // Side insets of a phone on its side cut the screen's left and right.
      {360, 640, {0, 30, 0, 30}, {90, 0, 900, 1920}},
  };
  for (const Case& c : cases) {
    eng::Rect r = fe::safeAreaFromInsets(c.w, c.h, c.insets, 1080, 1920);
    EXPECT_NEAR(r.x, c.want.x, 0.5f) << c.w << "x" << c.h;
    EXPECT_NEAR(r.y, c.want.y, 0.5f) << c.w << "x" << c.h;
    EXPECT_NEAR(r.width, c.want.width, 0.5f) << c.w << "x" << c.h;
    EXPECT_NEAR(r.height, c.want.height, 0.5f) << c.w << "x" << c.h;
  }
  EXPECT_EQ(fe::safeAreaFromInsets(0, 0, {}, 1080, 1920), eng::Rect{});
}

}  // namespace
