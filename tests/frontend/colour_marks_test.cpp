// The six match colours as the window draws them stay apart with normal vision and under the
// three simulated dichromacies, and every colour carries a mark of its own on the head.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "board/palette.h"
#include "frontend/colour_vision.h"
#include "frontend/marks.h"
#include "frontend/mesh_builder.h"
#include "scenes/match_template.h"
#include "scenes/resources.h"
#include "scenes/screen_layout.h"
#include "shared_window.h"

namespace {

fe::App& app() {
  return fe::test::sharedWindow();
}

// Six lying sticks in a row, one per colour, under a close camera so the heads are large.
struct Sticks {
  eng::Services services;
  std::unique_ptr<eng::World> world;
  std::vector<eng::Object*> sticks;
  Sticks() {
    services.device = &app().device();
    world = std::make_unique<eng::World>(services);
    mf::loadGameResources(world->resources());
    eng::Object* cam = world->createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->localPosition = {0, 100, 0};
    cam->localEuler = {90, 0, 0};
    cam->addComponent<eng::Camera>()->orthographicSize = 4;
    for (int c = 0; c < mf::kPaletteSize; ++c) {
      eng::Object* o = world->createObject("Stick" + std::to_string(c));
      o->localPosition = {0, 0, 3.0f - 1.2f * static_cast<float>(c)};
      auto* r = o->addComponent<eng::Renderer>();
      r->mesh = eng::Mesh::Stick;
      r->meshScale = {mf::kMatchStickLength, mf::kMatchStickThickness, mf::kMatchStickThickness};
      r->castShadows = false;
      r->materials = {world->resources().material("Front_" + std::to_string(c)),
                      world->resources().material("Side_" + std::to_string(c))};
      sticks.push_back(o);
    }
    world->step(1.0 / 60);
  }
  fe::PixelImage render() {
    app().drawFrame(*world);
    return app().readPixels();
  }
  // The light ink in the box around a head's centre that holds its mark, row by row.
  std::vector<bool> headInk(const fe::PixelImage& img, const eng::Object& stick) const {
    const eng::Camera& cam = *world->mainCamera();
    const float pixelsPerUnit = static_cast<float>(img.height) / (2 * cam.orthographicSize);
    const int box =
        static_cast<int>(fe::headMarkSize(mf::kMatchStickThickness) * pixelsPerUnit / 2);
    const eng::Vec3 head{fe::kStickHeadX * mf::kMatchStickLength,
                         fe::kStickHeadTop * mf::kMatchStickThickness, 0};
    std::vector<bool> ink;
    for (int dy = -box; dy <= box; ++dy)
      for (int dx = -box; dx <= box; ++dx) {
        eng::Color c = at(img, stick.position() + head, dx, dy);
        ink.push_back(c.r > 0.85f && c.g > 0.85f && c.b > 0.8f);
      }
    return ink;
  }
  // The read-back pixel showing a world point.
  eng::Color at(const fe::PixelImage& img, eng::Vec3 p, int dx = 0, int dy = 0) const {
    const eng::Camera& cam = *world->mainCamera();
    eng::Vec3 s = cam.worldToScreenPoint(p);
    float k = static_cast<float>(img.height) / static_cast<float>(cam.screenHeight());
    return img.at(static_cast<int>(std::lround(s.x * k)) + dx,
                  img.height - 1 - static_cast<int>(std::lround(s.y * k)) + dy);
  }
};

TEST(ColourMarks, RenderedStickColoursStayApartUnderEveryVision) {
  Sticks s;
  auto img = s.render();
  ASSERT_GT(img.width, 0);
  // The top face of each body, a third of the way from its tail (away from the head's mark).
  std::vector<eng::Color> body;
  for (eng::Object* o : s.sticks)
    body.push_back(s.at(img, o->position() + eng::Vec3{-0.4f, 0.15f, 0}));
  for (std::size_t c = 0; c < body.size(); ++c)
    std::printf("[ colours  ] %-8s drawn %.3f %.3f %.3f\n", mf::paletteName(static_cast<int>(c)),
                body[c].r, body[c].g, body[c].b);
  for (fe::Vision v : fe::kVisions) {
    std::string row;
    float least = 1e9f;
    for (int a = 0; a < mf::kPaletteSize; ++a)
      for (int b = a + 1; b < mf::kPaletteSize; ++b) {
        float d = fe::deltaE76(fe::simulateVision(body[a], v), fe::simulateVision(body[b], v));
        least = std::min(least, d);
        char cell[32];
        std::snprintf(cell, sizeof cell, " %d-%d:%.0f", a, b, d);
        row += cell;
        EXPECT_GE(d, 20.0f) << fe::visionName(v) << ": " << mf::paletteName(a) << " and "
                            << mf::paletteName(b);
      }
    std::printf("[ colours  ] %-12s least %.1f:%s\n", fe::visionName(v), least, row.c_str());
  }
}

TEST(ColourMarks, EveryColourHasItsOwnMarkOnItsHead) {
  // Six different marks, and colour numbers read from sprite names (the goal icons').
  for (int a = 0; a < mf::kPaletteSize; ++a)
    for (int b = a + 1; b < mf::kPaletteSize; ++b) EXPECT_NE(fe::markOf(a), fe::markOf(b));
  EXPECT_EQ(fe::colourNumberIn("Front_3"), 3);
  EXPECT_EQ(fe::colourNumberIn("goal_5"), 5);
  EXPECT_EQ(fe::colourNumberIn("MatchFront"), -1);

  // Drawn: the light ink on each dark head forms a different pattern.
  Sticks s;
  auto img = s.render();
  std::vector<std::vector<bool>> ink;
  for (eng::Object* o : s.sticks) {
    ink.push_back(s.headInk(img, *o));
    EXPECT_GT(std::count(ink.back().begin(), ink.back().end(), true), 12)
        << "no mark drawn on " << o->name;
  }
  for (int a = 0; a < mf::kPaletteSize; ++a)
    for (int b = a + 1; b < mf::kPaletteSize; ++b) {
      int differ = 0, either = 0;
      for (std::size_t i = 0; i < ink[a].size(); ++i) {
        differ += ink[a][i] != ink[b][i];
        either += ink[a][i] || ink[b][i];
      }
      EXPECT_GT(differ, either / 4) << "marks of colours " << a << " and " << b << " look alike";
    }
}

TEST(ColourMarks, AHeadsMarkFollowsItsMaterialsColourNumberNotItsName) {
  Sticks s;
  eng::Renderer* r = s.sticks[0]->getComponent<eng::Renderer>();
  const std::vector<bool> before = s.headInk(s.render(), *s.sticks[0]);
  ASSERT_GT(std::count(before.begin(), before.end(), true), 12);
  const eng::MaterialPtr front = r->materials[0];
  // The same colour under another name draws the same mark; the same name without the colour
  // number draws none.
  r->materials[0] = eng::makeMaterial("Body", front->color, front->colour);
  EXPECT_EQ(s.headInk(s.render(), *s.sticks[0]), before);
  r->materials[0] = eng::makeMaterial(front->name, front->color);
  const std::vector<bool> none = s.headInk(s.render(), *s.sticks[0]);
  EXPECT_EQ(std::count(none.begin(), none.end(), true), 0);
}

// On a 6-inch phone of any shape the mark on a head is at least 2 mm across, on the tallest
// shipped board too: the layout's camera gives the pixels per world unit, the head's width the
// mark's size.
TEST(ColourMarks, AMarkIsTwoMillimetresAcrossOnASixInchPhone) {
  struct Phone {
    float cssW, cssH, dpr, top, bottom;
  };
  const Phone phones[] = {{360, 640, 3, 24, 0},  {390, 844, 3, 47, 34},     {360, 780, 3, 30, 16},
                          {360, 800, 3, 32, 24}, {412, 915, 2.625f, 24, 0}, {360, 840, 3, 0, 0}};
  for (const Phone& ph : phones)
    for (int rows : {8, 10}) {
      mf::ScreenShape sh;
      sh.width = ph.cssW * ph.dpr;
      sh.height = ph.cssH * ph.dpr;
      sh.safe = {0, ph.bottom * ph.dpr, sh.width, sh.height - (ph.top + ph.bottom) * ph.dpr};
      sh.banner = {0, 0, sh.width, sh.height / 10};
      sh.rows = rows;
      const mf::ScreenLayout layout = mf::layoutScreen(sh);
      const float pixelsPerUnit = sh.height / (2 * layout.cameraSize);
      const float css = fe::headMarkSize(mf::kMatchStickThickness) * pixelsPerUnit / ph.dpr;
      const float mmPerCss = 152.4f / std::hypot(ph.cssW, ph.cssH);  // 6 inches corner to corner
      EXPECT_GE(css * mmPerCss, 2.0f)
          << ph.cssW << " x " << ph.cssH << ", " << rows << " rows: " << css << " CSS px";
    }
}

TEST(ColourMarks, SimulatedVisionKeepsGreysAndMovesRedTowardsGreen) {
  const eng::Color grey{0.5f, 0.5f, 0.5f, 1}, red{0.9f, 0.1f, 0.1f, 1}, green{0.1f, 0.6f, 0.1f, 1};
  for (fe::Vision v : fe::kVisions)
    EXPECT_LT(fe::deltaE76(fe::simulateVision(grey, v), grey), 1.5f);
  // Red and green, far apart for most viewers, come close for a deuteranope.
  EXPECT_GT(fe::deltaE76(red, green), 60);
  EXPECT_LT(fe::deltaE76(fe::simulateVision(red, fe::Vision::Deuteranopia),
                         fe::simulateVision(green, fe::Vision::Deuteranopia)),
            fe::deltaE76(red, green) / 2);
}

}  // namespace
