// Draws the real game offscreen and checks what a player sees: a turned match, goal counts and
// the win panel, with colour tolerances rather than exact bytes.
#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "frontend/app.h"
#include "frontend/app_options.h"
#include "scenes/level_scene.h"
#include "shared_window.h"
#include "support/test_board.h"

namespace mf::test {
namespace {

// The game's own device (1080 x 1920) sets the letterbox of the shared window.
fe::App& app() {
  return fe::test::sharedWindow();
}

// A drawn frame with the letterbox it was drawn into, addressed in device pixels.
struct Frame {
  fe::PixelImage img;
  fe::Letterbox lb;
  float deviceW = 1080, deviceH = 1920;

  // The read-back pixel (x from the left, y from the top) showing a device point (y up).
  void pixelOf(eng::Vec2 d, int& x, int& y) const {
    x = lb.x + static_cast<int>(std::floor(d.x / deviceW * static_cast<float>(lb.width)));
    int up = lb.y + static_cast<int>(std::floor(d.y / deviceH * static_cast<float>(lb.height)));
    y = img.height - 1 - up;
  }
  eng::Color at(eng::Vec2 d) const {
    int x = 0, y = 0;
    pixelOf(d, x, y);
    return img.at(x, y);
  }
  // Every read-back pixel inside a device rectangle.
  void forEach(eng::Rect r, const std::function<void(int, int)>& f) const {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    pixelOf({r.x, r.y + r.height}, x0, y0);
    pixelOf({r.x + r.width, r.y}, x1, y1);
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) f(x, y);
  }
};

Frame draw(TestBoard& g) {
  app().drawFrame(g.world());
  Frame f;
  f.img = app().readPixels();
  f.lb = app().renderer()->viewport();
  return f;
}

eng::Vec2 deviceOf(TestBoard& g, eng::Vec3 world) {
  eng::Vec3 s = g.world().mainCamera()->worldToScreenPoint(world);
  return {s.x, s.y};
}

float saturation(eng::Color c) {
  return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}
float distance(eng::Color a, eng::Color b) {
  return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}
std::string str(eng::Color c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

int countIf(const Frame& f, eng::Rect r, const std::function<bool(eng::Color)>& pred) {
  int n = 0;
  f.forEach(r, [&](int x, int y) { n += pred(f.img.at(x, y)) ? 1 : 0; });
  return n;
}
int changed(const Frame& a, const Frame& b, eng::Rect r) {
  int n = 0;
  a.forEach(r, [&](int x, int y) { n += distance(a.img.at(x, y), b.img.at(x, y)) > 0.2f; });
  return n;
}
int area(const Frame& f, eng::Rect r) {
  return countIf(f, r, [](eng::Color) { return true; });
}

bool until(TestBoard& g, const std::function<bool()>& cond, int maxFrames = 300) {
  for (int i = 0; i < maxFrames && !cond(); ++i) g.frames(1);
  return cond();
}

TEST(GameRender, TheWindowTakesTheGamesDeviceAspect) {
  TestBoard g(makeLevel(uniformBoard(3, "--")));
  g.start();
  Frame f = draw(g);
  ASSERT_GT(f.img.width, 0);
  EXPECT_EQ(f.lb, (fe::Letterbox{0, 0, f.img.width, f.img.height}));
}

// Cell 17 holds the only colour-0 match among fillers of colours 1 and 2, so it turns and stays.
TEST(GameRender, TappedHorizontalMatchStandsUprightAfterItsTurn) {
  TestBoard g(makeLevel({"-- -- -- -- -- -- -- --",  //
                         "-- -- -- -- -- -- -- --",  //
                         "-- 0h -- -- -- -- -- --"}));
  g.start();
  g.frames(10);
  eng::Vec3 centre = g.cell(17).object().position();
  float half = kCellSpacing / 2;
  // Points on the cell's horizontal and vertical axes: along the stick on its body, short of
  // the head (which starts 0.32 from the middle, on either side once turned); across it past
  // the stick's flanks, short of the cell's edge.
  auto stickOnAxis = [&](const Frame& f, eng::Vec3 axis, bool along) {
    int on = 0;
    std::string seen;
    const auto ts = along ? std::array<float, 4>{-0.25f, -0.1f, 0.1f, 0.25f}
                          : std::array<float, 4>{-0.6f, -0.35f, 0.35f, 0.6f};
    for (float t : ts) {
      eng::Color c = f.at(deviceOf(g, centre + axis * (t * half)));
      on += saturation(c) > 0.25f ? 1 : 0;
      seen += " " + str(c);
    }
    return std::make_pair(on, seen);
  };
  const eng::Vec3 x{1, 0, 0}, z{0, 0, 1};
  Frame before = draw(g);
  auto [hb, hbSeen] = stickOnAxis(before, x, true);
  auto [vb, vbSeen] = stickOnAxis(before, z, false);
  EXPECT_EQ(hb, 4) << "lying stick along x:" << hbSeen;
  EXPECT_EQ(vb, 0) << "nothing across it:" << vbSeen;

  g.tap(17);
  g.seconds(0.25);
  ASSERT_EQ(g.activeAt(17)->YAngle(), 90);
  Frame after = draw(g);
  auto [ha, haSeen] = stickOnAxis(after, x, false);
  auto [va, vaSeen] = stickOnAxis(after, z, true);
  EXPECT_EQ(va, 4) << "upright stick along z:" << vaSeen;
  EXPECT_EQ(ha, 0) << "the old strip is floor again:" << haSeen;
}

// A turn sets off A (8) -> B (9) -> C (10) of colour 0; the goal of ten counts down.
TEST(GameRender, GoalWidgetShowsItsCountAndRedrawsItAfterABurn) {
  TestBoard g(makeLevel({"-- -- -- -- -- -- -- --",  //
                         "0h 0h 0v -- -- -- -- --",  //
                         "-- -- -- -- -- -- -- --"},
                        20, 3, {{0, 10}}));
  g.start();
  g.frames(10);
  GoalObject& goal = *g.grid().goalObjectList.at(0);
  ASSERT_TRUE(goal.object().activeInHierarchy());
  eng::Rect text = eng::screenRectOf(goal.goalText->object());
  ASSERT_GT(text.width, 0);
  Frame ten = draw(g);
  auto ink = [](eng::Color c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.75f; };
  int inked = countIf(ten, text, ink);
  // Two glyphs: a fair part of the box, far from all of it.
  EXPECT_GT(inked, area(ten, text) / 40) << "\"10\" is drawn in light ink";
  EXPECT_LT(inked, area(ten, text) / 2);
  // The same box with the text emptied shows no ink: the pixels were the count's.
  std::string keep = goal.goalText->text;
  goal.goalText->text = "";
  EXPECT_EQ(countIf(draw(g), text, ink), 0);
  goal.goalText->text = keep;

  eng::Ref<Match> c(g.activeAt(10));
  g.tap(8);
  ASSERT_TRUE(until(
      g, [&] { return !c; }, 600))
      << "the chain burns out";
  ASSERT_EQ(goal.goal, 7);
  Frame seven = draw(g);
  EXPECT_GT(countIf(seven, text, ink), 0);
  EXPECT_GT(changed(ten, seven, text), inked / 4) << "\"10\" became \"7\"";
  // The rest of the goal panel's top strip (the colour icon) is unchanged.
  eng::Rect icon = eng::screenRectOf(goal.object());
  eng::Rect top{icon.x, icon.y + icon.height * 0.55f, icon.width, icon.height * 0.4f};
  EXPECT_LT(changed(ten, seven, top), area(ten, top) / 20);
}

// The tallest boards the fixed camera shows sit between the top strip and the bottom row of
// the interface: no cell's tile lies under a label, panel or button.
TEST(GameRender, BoardsUpToTenRowsClearTheInterface) {
  for (int rows : {8, 9, 10}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    TestBoard g(makeLevel(uniformBoard(rows, "--")));
    g.start();
    float half = 1.15f;  // half a floor tile
    for (const char* name : {"SettingsButton", "LevelTitle", "Money", "MatchUI", "MoveBox",
                             "LevelLabel", "ResetButton"}) {
      eng::Object* o = g.world().find(name);
      ASSERT_NE(o, nullptr) << name;
      eng::Rect ui = eng::screenRectOf(*o);
      for (int cell : {0, 7, rows * 8 - 8, rows * 8 - 1}) {
        eng::Vec3 c = g.cell(cell).object().position();
        eng::Vec2 lo = deviceOf(g, c - eng::Vec3{half, 0, half});
        eng::Vec2 hi = deviceOf(g, c + eng::Vec3{half, 0, half});
        bool apart =
            hi.x <= ui.x || lo.x >= ui.x + ui.width || hi.y <= ui.y || lo.y >= ui.y + ui.height;
        EXPECT_TRUE(apart) << name << " over cell " << cell << ": tile y " << lo.y << ".." << hi.y
                           << ", " << name << " y " << ui.y << ".." << ui.y + ui.height;
      }
    }
  }
}

TEST(GameRender, WinPanelCardCoversTheScreenCentreAfterAWin) {
  TestBoard g(makeLevel(uniformBoard(8, "--")));
  g.start();
  g.frames(10);
  UIManager& ui = g.ui();
  ASSERT_FALSE(ui.winPanel->activeSelf());
  eng::Object* card = g.world().find("WinCard");
  ASSERT_NE(card, nullptr);
  eng::Rect r = eng::screenRectOf(*card);
  eng::Vec2 mid{r.x + r.width / 2, r.y + r.height / 2};
  const eng::Color cardColour{0.16f, 0.18f, 0.25f, 1};
  // The share of the card's rectangle in the card's colour. The board's gaps come close to it,
  // so the board alone shows some; the card's pictures, texts and button take their share.
  auto cardShare = [&](const Frame& f) {
    int n = countIf(f, r, [&](eng::Color c) { return distance(c, cardColour) < 0.12f; });
    return static_cast<float>(n) / static_cast<float>(std::max(1, area(f, r)));
  };
  Frame before = draw(g);
  EXPECT_LT(cardShare(before), 0.3f) << "the board shows at the centre";

  g.key(eng::Key::K);
  g.seconds(2);
  ASSERT_TRUE(ui.winPanel->activeSelf());
  Frame after = draw(g);
  EXPECT_GT(cardShare(after), 0.4f);
  // Beside the shine, on the card's middle row, it is the card itself.
  for (float side : {-0.44f, 0.44f}) {
    eng::Color c = after.at({mid.x + r.width * side, mid.y});
    EXPECT_LT(distance(c, cardColour), 0.12f) << side << ": " << str(c);
  }
  // Around the card the board is dimmed, not hidden.
  eng::Vec2 corner{r.x * 0.5f, r.y * 0.5f};
  eng::Color b = before.at(corner), a = after.at(corner);
  EXPECT_LT(a.r + a.g + a.b, (b.r + b.g + b.b) * 0.6f) << str(b) << " -> " << str(a);
}

// The brightest colour of a frame's pixels inside a device rectangle, as its saturation.
float mostSaturated(const Frame& f, eng::Rect r) {
  float best = 0;
  f.forEach(r, [&](int x, int y) { best = std::max(best, saturation(f.img.at(x, y))); });
  return best;
}

// A panel dims everything of the game beneath it, the win's confetti and its flying coins too.
TEST(GameRender, PanelsDimTheEffectsBeneathThem) {
  // Above the advert service's banner strip at the bottom.
  const eng::Rect screen{0, 200, 1080, 1720};
  // The confetti over the board, then the coins flying from the win panel to the money label.
  for (double at : {0.6, 3.7}) {
    SCOPED_TRACE(at);
    TestBoard run(makeLevel(uniformBoard(8, "--")));
    run.start();
    run.frames(10);
    run.key(eng::Key::K);
    run.seconds(at);
    ASSERT_EQ(run.ui().winPanel->activeSelf(), at > 2);
    const float bright = mostSaturated(draw(run), screen);
    ASSERT_GT(bright, 0.6f) << "the effect shows";
    // The pause panel over all of it: outside its card nothing keeps its colour.
    run.key(eng::Key::Escape);
    ASSERT_TRUE(run.world().paused());
    eng::Rect card = eng::screenRectOf(*run.world().find("PauseCard"));
    Frame over = draw(run);
    const float below = std::max(mostSaturated(over, {0, 200, 1080, card.y - 200}),
                                 mostSaturated(over, {0, card.y + card.height, 1080, 1920}));
    EXPECT_LT(below, bright * 0.4f);
  }
}

}  // namespace
}  // namespace mf::test
