// The level screen on every shape of screen: phones from 16:9 to 21:9 with and without insets,
// a punch hole, tablets, a turned phone and a desktop window. Every cell's and every interface
// element's rectangle is read from the running scene (the camera and the element tree), never
// from pixels, and checked: cells inside the safe area and clear of the interface and the
// banner strip, no two elements over each other, the board wide in portrait, text readable.
#include "scenes/screen_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "scenes/pause_menu.h"
#include "support/test_board.h"

namespace mf::test {
namespace {

struct Screen {
  const char* name;
  float cssW, cssH, dpr;
  float top, right, bottom, left;  // safe-area insets, CSS pixels
  const char* model = "Desktop";
  int pxW() const { return static_cast<int>(std::lround(cssW * dpr)); }
  int pxH() const { return static_cast<int>(std::lround(cssH * dpr)); }
  eng::Rect safe() const {
    return {left * dpr, bottom * dpr, pxW() - (left + right) * dpr, pxH() - (top + bottom) * dpr};
  }
};

const std::vector<Screen>& screens() {
  static const std::vector<Screen> table = {
      {"16:9 phone", 360, 640, 3, 0, 0, 0, 0, "Pixel 2"},
      {"16:9 phone, status bar and navigation", 360, 640, 2, 40, 0, 20, 0, "Android"},
      {"9:16 reference screen", 1080, 1920, 1, 0, 0, 0, 0},
      {"9:16 screen, insets as the issue measured", 1080, 1920, 1, 120, 0, 60, 0},
      {"19.5:9 phone, notch", 390, 844, 3, 47, 0, 34, 0, "iPhone"},
      {"19.5:9 phone", 390, 844, 3, 0, 0, 0, 0, "iPhone"},
      {"19.5:9 Android, 1080 x 2340", 392.7f, 850.9f, 2.75f, 0, 0, 0, 0, "Desktop"},
      {"19.5:9 Android, punch hole", 360, 780, 3, 30, 0, 16, 0, "Pixel 8"},
      {"20:9 phone, status bar", 412, 915, 2.625f, 24, 0, 0, 0, "Galaxy"},
      {"20:9 phone, punch hole and gesture bar", 360, 800, 3, 32, 0, 24, 0, "Pixel"},
      {"21:9 phone", 360, 840, 3, 0, 0, 0, 0, "Xperia"},
      {"21:9 phone, insets", 411, 959, 2.625f, 28, 0, 20, 0, "Xperia"},
      {"4:3 tablet", 768, 1024, 2, 24, 0, 20, 0, "iPad"},
      {"3:2 tablet", 800, 1200, 2, 24, 0, 0, 0, "Android tablet"},
      {"19.5:9 phone turned", 844, 390, 3, 0, 47, 21, 47, "iPhone"},
      {"desktop window 1280 x 720", 1280, 720, 1, 0, 0, 0, 0},
  };
  return table;
}

bool overlap(const eng::Rect& a, const eng::Rect& b, float slack = 0.5f) {
  return a.x + slack < b.x + b.width && b.x + slack < a.x + a.width &&
         a.y + slack < b.y + b.height && b.y + slack < a.y + a.height;
}
bool inside(const eng::Rect& r, const eng::Rect& area, float slack = 0.5f) {
  return r.x >= area.x - slack && r.y >= area.y - slack &&
         r.x + r.width <= area.x + area.width + slack &&
         r.y + r.height <= area.y + area.height + slack;
}
std::string str(const eng::Rect& r) {
  char b[96];
  std::snprintf(b, sizeof b, "[%.1f %.1f %.1f x %.1f]", r.x, r.y, r.width, r.height);
  return b;
}

// The floor of a cell as the camera shows it.
eng::Rect cellRect(eng::World& w, const GridBox& cell) {
  const eng::Camera* cam = w.mainCamera();
  const eng::Vec3 c = cell.object().position();
  constexpr float kHalf = 1.15f;  // the floor tiles are 2.3 across
  const eng::Vec3 a = cam->worldToScreenPoint({c.x - kHalf, 0, c.z - kHalf});
  const eng::Vec3 b = cam->worldToScreenPoint({c.x + kHalf, 0, c.z + kHalf});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// The interface elements of a level screen and the lines of its caption.
const char* const kElements[] = {"SettingsButton", "PauseButton",       "LevelTitle",
                                 "Money",          "MatchUI",           "MoveBox",
                                 "LevelLabel",     "ResetButton",       "TutorialText",
                                 "TutorialText2",  "TutorialCaption_0", "TutorialCaption_1"};

// The height a line of text is drawn at, in pixels: its font size in its element's units,
// and smaller when the line would not fit its rectangle's width (the renderer shrinks it):
// capitals and digits taken at 0.68 of the size, other letters at 0.56, a little wider than
// the sans font's own.
float drawnTextHeight(const eng::Text& t) {
  const eng::ScreenBox box = eng::screenBoxOf(t.object());
  float size = t.fontSize * box.unit.y;
  float ems = 0;
  for (unsigned char c : t.text) ems += std::isupper(c) || std::isdigit(c) ? 0.68f : 0.56f;
  const float wide = ems * size;
  if (wide > box.rect.width * 0.94f && wide > 0) size *= box.rect.width * 0.94f / wide;
  return size;
}

struct Shot {
  int scene;
  int rows;
};

void checkScreen(const Screen& sc, TestBoard& g, int rows, bool shippedRows) {
  eng::World& w = g.world();
  const eng::Rect safe = sc.safe();
  const eng::Rect screen{0, 0, static_cast<float>(sc.pxW()), static_cast<float>(sc.pxH())};
  ASSERT_NE(ScreenFit::instance.get(), nullptr);
  const ScreenLayout& layout = ScreenFit::instance->layout();
  SCOPED_TRACE(std::string(arrangementName(layout.arrangement)) + " arrangement, scale " +
               std::to_string(layout.scale));
  EXPECT_EQ(layout.arrangement == Arrangement::Landscape, sc.cssW > sc.cssH);

  std::vector<std::pair<std::string, eng::Rect>> elements;
  for (const char* name : kElements)
    if (eng::Object* o = w.find(name)) elements.push_back({name, eng::screenRectOf(*o)});
  ASSERT_GE(elements.size(), 8u);
  eng::Object* strip = w.find("BannerStrip");
  ASSERT_NE(strip, nullptr);
  const eng::Rect banner = eng::screenRectOf(*strip);

  // The interface inside the safe area, no two elements over each other or over the strip.
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const auto& [name, r] = elements[i];
    EXPECT_TRUE(inside(r, safe)) << name << " " << str(r) << " leaves the safe area " << str(safe);
    EXPECT_FALSE(overlap(r, banner)) << name << " " << str(r) << " under the banner strip";
    for (std::size_t j = i + 1; j < elements.size(); ++j) {
      // A caption's second line hangs from its first, which holds it.
      const std::string& other = elements[j].first;
      if (other.rfind(name, 0) == 0 ||
          (name.rfind("TutorialCaption", 0) == 0 && other.rfind("TutorialCaption", 0) == 0))
        continue;
      EXPECT_FALSE(overlap(r, elements[j].second))
          << name << " " << str(r) << " over " << other << " " << str(elements[j].second);
    }
  }

  // Every cell on the screen, in the safe area, clear of the interface and the strip.
  const auto& cells = g.grid().gridBoxList;
  ASSERT_EQ(cells.size(), static_cast<std::size_t>(rows * 8));
  float left = 1e9f, right = -1e9f;
  int bad = 0;
  for (const auto& ref : cells) {
    const eng::Rect c = cellRect(w, *ref);
    left = std::min(left, c.x);
    right = std::max(right, c.x + c.width);
    bool ok = inside(c, safe) && inside(c, screen) && !overlap(c, banner);
    for (const auto& [name, r] : elements)
      if (overlap(c, r)) {
        ok = false;
        if (bad < 3)
          ADD_FAILURE() << "cell " << ref->gridNumber << " " << str(c) << " under " << name;
      }
    if (!ok && bad++ < 3)
      ADD_FAILURE() << "cell " << ref->gridNumber << " " << str(c) << " outside the safe area "
                    << str(safe) << " or under the strip " << str(banner);
  }
  EXPECT_EQ(bad, 0) << bad << " cells misplaced";
  if (sc.cssW < sc.cssH && shippedRows) {
    EXPECT_GE(right - left, 0.85f * safe.width) << "the board takes too little of the width";
  }

  // Text of the interface and of every panel at least 12 CSS pixels high.
  float smallest = 1e9f;
  for (auto& op : w.objects()) {
    auto* t = op->getComponent<eng::Text>();
    if (!t || t->text.empty() || op->destroyed()) continue;
    const float css = drawnTextHeight(*t) / sc.dpr;
    smallest = std::min(smallest, css);
    EXPECT_GE(css, 12.0f) << "\"" << t->text << "\" (" << op->name << ") is drawn " << css
                          << " CSS px high";
  }
  std::printf(
      "[ layout   ] %-42s %2d rows: %-9s scale %.2f, board %3.0f %% of the safe width, "
      "smallest text %.1f CSS px\n",
      sc.name, rows, arrangementName(layout.arrangement), layout.scale,
      100 * (right - left) / safe.width, smallest);
  // The panels' cards inside the safe area.
  for (const char* card : {"WinCard", "FailCard", "SettingsCard", "PauseCard", "PrivacyCard"})
    if (eng::Object* o = w.find(card)) {
      EXPECT_TRUE(inside(eng::screenRectOf(*o), safe)) << card << " leaves the safe area";
    }
  // The privacy text starts under the card's title band (its top fifth, as the card is drawn).
  if (eng::Object* card = w.find("PrivacyCard"); card && w.find("PrivacyLine_0")) {
    const eng::Rect c = eng::screenRectOf(*card),
                    line = eng::screenRectOf(*w.find("PrivacyLine_0"));
    EXPECT_LE(line.y + line.height, c.y + 0.8f * c.height + 0.5f) << "first line in the title band";
  }
}

void runScreen(const Screen& sc, TestBoard& g, int scene) {
  g.s.device.width = sc.pxW();
  g.s.device.height = sc.pxH();
  g.s.device.safe = sc.safe();
  g.s.device.model = sc.model;
  g.s.device.orient =
      sc.cssW > sc.cssH ? eng::Orientation::LandscapeLeft : eng::Orientation::Portrait;
  g.start(scene);
  g.frames(2);
}

TEST(ScreenLayout, EveryScreenShapeFitsTheBoardAndTheInterface) {
  // Levels 1 and 2 (eight rows and a caption each), 20 (nine rows), 30 (ten rows).
  for (const Screen& sc : screens())
    for (Shot shot : {Shot{2, 8}, Shot{3, 8}, Shot{21, 9}, Shot{31, 10}}) {
      SCOPED_TRACE(std::string(sc.name) + ", scene " + std::to_string(shot.scene));
      TestBoard g(shippedLevels(), shippedTable());
      runScreen(sc, g, shot.scene);
      checkScreen(sc, g, shot.rows, true);
    }
}

TEST(ScreenLayout, ABoardOfSixteenRowsStillFitsEveryScreen) {
  std::vector<std::string> rows(16, "0h 1v 2H 0V 1h 2v 0H 1V");
  for (const Screen& sc : screens()) {
    SCOPED_TRACE(sc.name);
    TestBoard g(makeLevel(rows));
    runScreen(sc, g, 2);
    checkScreen(sc, g, 16, false);
  }
}

TEST(ScreenLayout, TheReferenceScreenKeepsTheReferenceCamera) {
  // 1080 x 1920 with nothing cut off: the camera the board controller sets, on the board's
  // middle, for every shipped board height (the recorded runs rely on it).
  for (int scene : {2, 15, 31}) {
    TestBoard g(shippedLevels(), shippedTable());
    g.start(scene);
    const eng::Camera* cam = g.world().mainCamera();
    EXPECT_EQ(cam->orthographicSize, 18.17f) << scene;
    EXPECT_EQ(cam->object().position(), (eng::Vec3{0, 100, 0})) << scene;
  }
}

TEST(ScreenLayout, ATurnedScreenIsLaidOutAgain) {
  TestBoard g(shippedLevels(), shippedTable());
  runScreen(screens()[5], g, 31);
  EXPECT_EQ(ScreenFit::instance->layout().arrangement, Arrangement::Tall);
  Screen turned = screens()[14];
  g.s.device.width = turned.pxW();
  g.s.device.height = turned.pxH();
  g.s.device.safe = turned.safe();
  g.s.device.orient = eng::Orientation::LandscapeLeft;
  g.frames(2);
  EXPECT_EQ(ScreenFit::instance->layout().arrangement, Arrangement::Landscape);
  // The banner strip keeps the size it was made with; the layout keeps clear of it.
  checkScreen(turned, g, 10, true);
}

TEST(ScreenLayout, TheTutorialHandKeepsOnItsCellWhereverTheBoardIs) {
  // Level 2's hand points at cell 45, upright and turned.
  TestBoard g(shippedLevels(), shippedTable());
  runScreen(screens()[4], g, 3);
  g.seconds(0.6);
  eng::Object* hand = g.world().find("TutorialHand_0");
  ASSERT_NE(hand, nullptr);
  ASSERT_TRUE(hand->activeSelf());
  for (const Screen* sc : {&screens()[4], &screens()[14]}) {
    g.s.device.width = sc->pxW();
    g.s.device.height = sc->pxH();
    g.s.device.safe = sc->safe();
    g.frames(20);
    const eng::Vec2 cell = g.screenOf(45);
    const eng::Rect r = eng::screenRectOf(*hand);
    // The fingertip (a fifth across, near the top of the picture) over the cell, give or take
    // the tap's dip.
    const float tipX = r.x + 0.2f * r.width, tipY = r.y + 0.9f * r.height;
    const float cellSize = cellRect(g.world(), g.cell(45)).width;
    EXPECT_NEAR(tipX, cell.x, 0.5f * cellSize) << sc->name;
    EXPECT_NEAR(tipY, cell.y, 0.5f * cellSize) << sc->name;
  }
}

TEST(ScreenLayout, ALayoutThatCropsAColumnIsCaught) {
  // The check itself: the fixed camera of the reference screen on a 19.5:9 phone cuts the
  // outer columns, and the test must say so.
  TestBoard g(shippedLevels(), shippedTable());
  runScreen(screens()[5], g, 31);
  g.world().mainCamera()->orthographicSize = 18.17f;
  const eng::Rect safe = screens()[5].safe();
  int outside = 0;
  for (const auto& ref : g.grid().gridBoxList)
    if (!inside(cellRect(g.world(), *ref), safe)) ++outside;
  EXPECT_GT(outside, 0);
}

TEST(ScreenLayout, TheLayoutFunctionArrangesByShape) {
  ScreenShape tallPhone;
  tallPhone.width = 1170;
  tallPhone.height = 2532;
  tallPhone.safe = {0, 102, 1170, 2289};
  tallPhone.banner = {0, 0, 1170, 253.2f};
  tallPhone.rows = 10;
  const ScreenLayout a = layoutScreen(tallPhone);
  EXPECT_EQ(a.arrangement, Arrangement::Tall);
  EXPECT_GE(a.board.width, 0.85f * 1170);
  EXPECT_GE(a.board.y, 253.2f);

  ScreenShape tablet = tallPhone;
  tablet.width = 1536;
  tablet.height = 2048;
  tablet.safe = {0, 40, 1536, 1960};
  tablet.banner = {0, 0, 1536, 157.5f};
  EXPECT_EQ(layoutScreen(tablet).arrangement, Arrangement::Strip);

  ScreenShape degenerate;
  degenerate.safe = {};
  EXPECT_EQ(layoutScreen(degenerate).arrangement, Arrangement::Tall);  // the whole screen
  degenerate.width = 0;
  EXPECT_TRUE(layoutScreen(degenerate).slots.empty());
}

}  // namespace
}  // namespace mf::test
