// Renders small hand-built worlds offscreen and checks where colours land in the read-back.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "frontend/app.h"
#include "frontend/app_options.h"
#include "frontend/batch2d.h"
#include "frontend/shape_drawer.h"
#include "frontend/text_cache.h"
#include "shared_window.h"
#include "support/demo_world.h"
#include "support/temp_dir.h"

namespace {

// The game's own device (1080 x 1920) sets the letterbox of the shared window.
fe::App& app() {
  return fe::test::sharedWindow();
}

struct Scene {
  eng::Services services;
  std::unique_ptr<eng::World> world;
  fe::DemoScene demo;
  explicit Scene(bool fullBoard = false) {
    services.device = &app().device();
    world = std::make_unique<eng::World>(services);
    demo = fe::buildDemoScene(*world, 8, fullBoard);
    world->step(1.0 / 60);
  }
  fe::PixelImage render() {
    app().drawFrame(*world);
    return app().readPixels();
  }
  // The read-back pixel (top row first) showing a world position.
  static void pixelOf(const fe::PixelImage& img, const eng::Camera& cam, eng::Vec3 p, int& x,
                      int& y) {
    eng::Vec3 s = cam.worldToScreenPoint(p);
    float k = static_cast<float>(img.height) / static_cast<float>(cam.screenHeight());
    x = static_cast<int>(std::lround(s.x * k));
    y = img.height - 1 - static_cast<int>(std::lround(s.y * k));
  }
  eng::Color colourAt(const fe::PixelImage& img, eng::Vec3 p) const {
    int x = 0, y = 0;
    pixelOf(img, *world->mainCamera(), p, x, y);
    return img.at(x, y);
  }
};

// The demo's stick colour 0 is a strong red; floors are grey-blue.
bool reddish(eng::Color c) {
  return c.r > 0.6f && c.r - c.g > 0.3f && c.r - c.b > 0.3f;
}
bool greyBlue(eng::Color c) {
  return c.b >= c.r && c.r < 0.6f && std::fabs(c.r - c.g) < 0.12f;
}

TEST(Render, OpensAContextAndFindsAFont) {
  ASSERT_NE(app().renderer(), nullptr);
  EXPECT_TRUE(app().renderer()->textAvailable());
}

TEST(Render, SticksLieAlongTheirAxisAndTurnedOnesStandUpright) {
  Scene s;
  auto img = s.render();
  ASSERT_GT(img.width, 0);
  struct Case {
    eng::Object* stick;
    eng::Vec3 along;  // world direction of the stick's length on screen
    eng::Vec3 across;
  };
  const Case cases[] = {{s.demo.horizontalStick, {1, 0, 0}, {0, 0, 1}},
                        {s.demo.verticalStick, {0, 0, 1}, {1, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stick == s.demo.horizontalStick ? "horizontal" : "turned 90");
    eng::Vec3 centre = c.stick->position() + eng::Vec3{0, 0.15f, 0};
    // The body, short of the head (which starts 0.32 from the middle).
    for (float t : {-0.25f, -0.1f, 0.0f, 0.1f, 0.25f}) {
      eng::Color col = s.colourAt(img, centre + c.along * t);
      EXPECT_TRUE(reddish(col)) << "along " << t << ": " << col.r << "," << col.g << "," << col.b;
    }
    for (float t : {-0.6f, 0.6f}) {
      eng::Color col = s.colourAt(img, centre + c.across * t);
      EXPECT_TRUE(greyBlue(col)) << "across " << t << ": " << col.r << "," << col.g << "," << col.b;
    }
    // Past the stick's ends lies the tile gap or the floor, not the stick.
    EXPECT_FALSE(reddish(s.colourAt(img, centre + c.along * 1.12f)));
  }
}

TEST(Render, HiddenObjectsAndDisabledRenderersAreNotDrawn) {
  Scene s;
  eng::Vec3 h = s.demo.horizontalStick->position() + eng::Vec3{0, 0.15f, 0};
  eng::Vec3 v = s.demo.verticalStick->position() + eng::Vec3{0, 0.15f, 0};
  s.demo.horizontalStick->setActive(false);
  s.demo.verticalStick->children()[0]->getComponent<eng::Renderer>()->enabled = false;
  auto img = s.render();
  EXPECT_TRUE(greyBlue(s.colourAt(img, h)));
  EXPECT_TRUE(greyBlue(s.colourAt(img, v)));
}

TEST(Render, MaterialChangesShowInTheNextFrame) {
  Scene s;
  eng::Vec3 p = s.demo.horizontalStick->position() + eng::Vec3{0, 0.15f, 0};
  s.demo.front->color = {0.1f, 0.9f, 0.1f, 1};
  auto img = s.render();
  eng::Color c = s.colourAt(img, p);
  EXPECT_GT(c.g - c.r, 0.3f) << c.r << "," << c.g << "," << c.b;
}

// Counts pixels inside a device-pixel rectangle that differ from a reference image.
int changedPixels(const fe::PixelImage& a, const fe::PixelImage& b, eng::Rect r) {
  float k = static_cast<float>(a.height) / 1920.0f;
  int n = 0;
  for (int y = static_cast<int>(r.y * k); y < static_cast<int>((r.y + r.height) * k); ++y)
    for (int x = static_cast<int>(r.x * k); x < static_cast<int>((r.x + r.width) * k); ++x) {
      int row = a.height - 1 - y;
      eng::Color p = a.at(x, row), q = b.at(x, row);
      if (std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) > 0.2f) ++n;
    }
  return n;
}

TEST(Render, TextDrawsGlyphsInsideItsRectangle) {
  Scene s;
  eng::Object* label = s.demo.label;
  eng::Rect r = eng::screenRectOf(*label);
  auto* text = label->getComponent<eng::Text>();
  text->text = "";
  auto without = s.render();
  text->text = "LEVEL 12";
  auto with = s.render();
  EXPECT_GE(app().renderer()->stats().texts, 1);
  int inside = changedPixels(with, without, r);
  // Glyphs cover a fair part of the label but not all of it (they are letters, not a box).
  int area = static_cast<int>(r.width * r.height * 0.25f);
  EXPECT_GT(inside, area / 20);
  EXPECT_LT(inside, area * 9 / 10);
  eng::Rect below{r.x, r.y - r.height * 2, r.width, r.height};
  EXPECT_EQ(changedPixels(with, without, below), 0);
}

TEST(Render, ImagesTakeTheirColourAndHiddenOnesVanish) {
  Scene s;
  eng::Object* icon = s.demo.icon;
  icon->getComponent<eng::Image>()->sprite = nullptr;  // a plain rectangle in its colour
  icon->getComponent<eng::Image>()->color = {0, 1, 0, 1};
  eng::Vec2 c = eng::screenCenterOf(*icon);
  auto img = s.render();
  int x = static_cast<int>(c.x * 0.5f), y = img.height - 1 - static_cast<int>(c.y * 0.5f);
  eng::Color px = img.at(x, y);
  EXPECT_GT(px.g, 0.9f);
  EXPECT_LT(px.r, 0.1f);
  icon->setActive(false);
  img = s.render();
  px = img.at(x, y);
  EXPECT_LT(px.g, 0.9f);
}

TEST(Render, LetterboxKeepsTheAspectInAWideWindow) {
  Scene s;
  // Draw into the lower half of the framebuffer as if the window were 540 x 480.
  app().renderer()->draw(*s.world, 540, 480);
  auto img = app().readPixels();
  fe::Letterbox lb = app().renderer()->viewport();
  EXPECT_EQ(lb, (fe::Letterbox{135, 0, 270, 480}));
  // The bars are the dark letterbox colour, the board is inside.
  eng::Color bar = img.at(40, img.height - 1 - 240);
  EXPECT_LT(bar.r + bar.g + bar.b, 0.2f);
  eng::Vec3 p = s.world->mainCamera()->worldToScreenPoint(s.demo.horizontalStick->position());
  int x = lb.x + static_cast<int>(p.x / 1080 * lb.width);
  int y = img.height - 1 - (lb.y + static_cast<int>(p.y / 1920 * lb.height));
  EXPECT_TRUE(reddish(img.at(x, y)));
}

TEST(Render, FireParticlesShowWhilePlayingOnly) {
  Scene s;
  eng::Object* fx = s.world->createObject("Fire");
  fx->localPosition = fe::demoCellPosition(2, 1, 8) + eng::Vec3{0, 0.3f, 0};
  auto* e = fx->addComponent<eng::ParticleEffect>();
  e->kind = "fire";
  e->duration = 0.5f;
  s.world->step(1.0 / 60);
  e->play();
  s.world->step(0.1);
  auto img = s.render();
  EXPECT_GT(app().renderer()->stats().particles, 0);
  eng::Color c = s.colourAt(img, fx->position() + eng::Vec3{0, 0, 0.3f});
  eng::Color floor = s.colourAt(img, fx->position() + eng::Vec3{0, 0, -0.9f});
  EXPECT_GT(c.r, 0.8f) << c.r << "," << c.g << "," << c.b;
  EXPECT_GT(c.r + c.g, floor.r + floor.g + 0.6f);
  s.world->step(0.5);
  img = s.render();
  EXPECT_EQ(app().renderer()->stats().particles, 0);
}

TEST(Render, ScreenshotIsAReadablePngOfTheWindow) {
  Scene s(true);
  app().drawFrame(*s.world);
  const eng::test::TempDir scratch;
  const auto path = scratch / "render_test.png";
  ASSERT_TRUE(app().saveScreenshot(path.string())) << app().lastError();
  SDL_Surface* back = IMG_Load(path.string().c_str());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->w, 540);
  EXPECT_EQ(back->h, 960);
  SDL_FreeSurface(back);
  EXPECT_FALSE(app().saveScreenshot("/nonexistent-dir/x.png"));
  EXPECT_NE(app().lastError().find("/nonexistent-dir/x.png"), std::string::npos);
  std::filesystem::remove(path);
}

TEST(Render, AFullBoardTakesAHandfulOfDrawCallsAndAnUnchangedOneNone) {
  Scene s(true);
  // The demo's burning stick and its fire change with time; without them nothing moves.
  s.demo.fire->setActive(false);
  for (auto& o : s.world->objects())
    if (auto* r = o->getComponent<eng::Renderer>(); r && r->mesh == eng::Mesh::Burn)
      r->enabled = false;
  ASSERT_TRUE(app().present(*s.world));
  const fe::RenderStats& st = app().renderer()->stats();
  EXPECT_GE(st.meshes, 64 * 2);  // a tile and a stick per cell at least
  EXPECT_LE(st.meshRuns, 4);
  EXPECT_LE(st.drawCalls, 12);
  // Stepping a world in which nothing moves draws nothing; every kind of change draws again.
  s.world->step(1.0 / 60);
  EXPECT_FALSE(app().present(*s.world));
  auto* text = s.demo.label->getComponent<eng::Text>();
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"material colour",
       [&] {
         s.demo.side->color = {0.2f, 0.3f, 0.9f, 1};
       }},
      {"stick moved",
       [&] {
         auto* o = s.demo.horizontalStick;
         o->localPosition = o->localPosition + eng::Vec3{0.01f, 0, 0};
       }},
      {"stick turned",
       [&] {
         auto* o = s.demo.verticalStick;
         o->localEuler = o->localEuler + eng::Vec3{0, 90, 0};
       }},
      {"stick hidden", [&] { s.demo.verticalStick->setActive(false); }},
      {"text", [&] { text->text = "LEVEL 99"; }},
      {"image", [&] { s.demo.icon->getComponent<eng::Image>()->color.a = 0.5f; }},
      {"camera", [&] { s.demo.camera->getComponent<eng::Camera>()->background.r += 0.1f; }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change();
    EXPECT_TRUE(app().present(*s.world));
    EXPECT_FALSE(app().present(*s.world));
  }
}

TEST(Render, FloorsThatKeepStillComeFromTheBackdropAndLookTheSame) {
  // Floors that changed since the frame before are drawn; floors that kept still are shown
  // from the backdrop, and drawn into the depth buffer too where they could hide a stick. The
  // sticks' shadows lie on the backdrop with them while they keep still too.
  struct Case {
    const char* what;
    std::function<void(fe::DemoScene&)> change;
    bool depth;
  };
  const std::vector<Case> cases = {
      {"sticks lying on their floors", [](fe::DemoScene&) {}, false},
      {"a stick sunk into its floor",
       [](fe::DemoScene& d) {
         auto* o = d.horizontalStick;
         o->localPosition = o->localPosition + eng::Vec3{0, -0.12f, 0};
       },
       true},
      {"a see-through stick", [](fe::DemoScene& d) { d.front->color.a = 0.5f; }, true},
      {"a tilted stick",
       [](fe::DemoScene& d) {
         auto* o = d.verticalStick;
         o->localEuler = o->localEuler + eng::Vec3{25, 0, 0};
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s(true);
    c.change(s.demo);
    // A frame whose floors differ from the next one's: that one draws them.
    eng::Object* tile = nullptr;
    for (auto& o : s.world->objects())
      if (auto* r = o->getComponent<eng::Renderer>(); r && r->mesh == eng::Mesh::Floor)
        tile = o.get();
    ASSERT_NE(tile, nullptr);
    const eng::Vec3 at = tile->localPosition;
    tile->localPosition = at + eng::Vec3{0.05f, 0, 0};
    s.render();
    tile->localPosition = at;
    const fe::PixelImage drawn = s.render();
    EXPECT_FALSE(app().renderer()->stats().floorsBaked);
    EXPECT_FALSE(app().renderer()->stats().shadowsBaked);
    for (int i = 1; i < fe::SceneRenderer::kShadowStillFrames; ++i) s.render();
    const fe::PixelImage shown = s.render();
    EXPECT_TRUE(app().renderer()->stats().floorsBaked);
    EXPECT_TRUE(app().renderer()->stats().shadowsBaked);
    EXPECT_EQ(app().renderer()->stats().floorDepth, c.depth);
    // The same picture: blending into the backdrop's texture may round a channel of a
    // translucent pixel by one level, never more.
    ASSERT_EQ(drawn.rgba.size(), shown.rgba.size());
    std::size_t differing = 0;
    int most = 0;
    for (std::size_t i = 0; i < drawn.rgba.size(); ++i) {
      const int d = std::abs(drawn.rgba[i] - shown.rgba[i]);
      differing += d != 0;
      most = std::max(most, d);
    }
    EXPECT_LE(most, 1);
    EXPECT_LE(differing, drawn.rgba.size() / 1000);
  }
}

TEST(Render, TheFirstFrameAtASizeDrawsItsBackgroundAndTheNextShowsTheBackdrop) {
  // No backdrop is made for a picture that may be drawn only once: the first frame at a
  // viewport size draws the background itself, the frames after it show the backdrop, which
  // looks exactly the same. A new size starts over.
  Scene s(true);
  fe::SceneRenderer& r = *app().renderer();
  for (const auto& [w, h] : {std::pair{360, 640}, std::pair{300, 400}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    r.draw(*s.world, w, h);
    EXPECT_TRUE(r.stats().backgroundDrawn);
    const fe::PixelImage first = app().readPixels();
    r.draw(*s.world, w, h);
    EXPECT_FALSE(r.stats().backgroundDrawn);
    EXPECT_TRUE(r.stats().floorsBaked);
    EXPECT_EQ(first.rgba, app().readPixels().rgba);
    r.draw(*s.world, w, h);
    EXPECT_FALSE(r.stats().backgroundDrawn);
  }
}

TEST(Render, AStickThatMovesDrawsItsShadowAgainUntilItKeepsStill) {
  Scene s(true);
  const int still = fe::SceneRenderer::kShadowStillFrames;
  for (int i = 0; i <= still; ++i) s.render();
  ASSERT_TRUE(app().renderer()->stats().shadowsBaked);
  eng::Object* stick = s.demo.horizontalStick;
  stick->localPosition = stick->localPosition + eng::Vec3{0.3f, 0, 0.2f};
  const fe::PixelImage moved = s.render();
  EXPECT_TRUE(app().renderer()->stats().floorsBaked);
  EXPECT_FALSE(app().renderer()->stats().shadowsBaked);
  // Not taken at the first still frame, only once they kept still long enough; then the
  // backdrop is made again with the shadow where the stick now is.
  s.render();
  EXPECT_FALSE(app().renderer()->stats().shadowsBaked);
  for (int i = 2; i < still; ++i) s.render();
  const fe::PixelImage kept = s.render();
  EXPECT_TRUE(app().renderer()->stats().shadowsBaked);
  ASSERT_EQ(moved.rgba.size(), kept.rgba.size());
  int most = 0;
  for (std::size_t i = 0; i < moved.rgba.size(); ++i)
    most = std::max(most, std::abs(moved.rgba[i] - kept.rgba[i]));
  EXPECT_LE(most, 1);
}

TEST(Render, ARunBindsATextureOnlyWhenItDrawsOne) {
  // A frame's first quad shows the backdrop texture, and the shadows drawn later into that
  // texture follow it in the batch: their run must not bind it (WebGL refuses any draw whose
  // shader could read the framebuffer it writes), nor may a textured run lose its texture.
  fe::Batch2D batch;
  batch.begin(100, 100, 1);
  fe::Quad2D textured, plain;
  textured.shape = fe::Shape::Texture;
  textured.texture = 7;
  textured.center = plain.center = {50, 50};
  textured.half = plain.half = {10, 10};
  plain.shape = fe::Shape::RoundRect;
  for (const fe::Quad2D* q : {&textured, &plain, &textured}) {
    batch.add(*q);
    batch.flush();
  }
  ASSERT_EQ(batch.runCount(), 3);
  std::vector<float> bound;
  for (int i = 0; i < 3; ++i) {
    std::vector<float> run;
    batch.describeRuns(i, i + 1, run);
    bound.push_back(run.at(3));  // after the batch's size and pixel: the run's texture
  }
  EXPECT_EQ(bound, (std::vector<float>{7, 0, 7}));
}

TEST(Render, OnlyQuadsClearOfEverythingBeneathAreLiftedBelowIt) {
  // Boxes of 10 x 10 device pixels at x; the ground starts with one at 0 (a mesh, say).
  auto quad = [](float x) {
    fe::Quad2D q;
    q.center = {x + 5, 5};
    q.half = {4, 4};
    return q;
  };
  struct Case {
    const char* what;
    std::vector<float> xs;     // quads added in order
    std::vector<bool> lifted;  // which of them go below
  };
  const std::vector<Case> cases = {
      {"over the ground", {0}, {false}},
      {"clear of everything", {40}, {true}},
      {"over a quad kept above the ground, clear of the ground", {8, 20}, {false, false}},
      {"over a lifted quad only", {40, 44, 0}, {true, true, false}},
      {"clear of the kept quads, over a lifted one", {40, 8, 30}, {true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fe::Batch2D upper, lower;
    upper.begin(1080, 1920, 1);
    lower.begin(1080, 1920, 1);
    upper.keepGround({fe::Batch2D::boxOf(quad(0), 1)});
    upper.liftInto(&lower);
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      const int before = lower.quadCount();
      upper.add(quad(c.xs[i]));
      EXPECT_EQ(lower.quadCount() > before, c.lifted[i]) << i;
    }
  }
  // Lifting only what kept still: a quad goes below when it equals the one added at its place
  // in the frame before and overlaps no quad kept above it.
  {
    fe::Batch2D upper, lower;
    auto frame = [&](const std::vector<float>& xs) {
      upper.begin(1080, 1920, 1);
      lower.begin(1080, 1920, 1);
      upper.keepGround({});
      upper.liftStillInto(&lower);
      std::vector<bool> lifted;
      for (float x : xs) {
        const int before = lower.quadCount();
        upper.add(quad(x));
        lifted.push_back(lower.quadCount() > before);
      }
      return lifted;
    };
    EXPECT_EQ(frame({0, 40, 80}), (std::vector<bool>{false, false, false}));  // all new
    EXPECT_EQ(frame({0, 40, 80}), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(upper.sameArrivalsAsLast());
    // The second moved; the third lies over where it went, the first does not.
    EXPECT_EQ(frame({0, 76, 80}), (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(upper.sameArrivalsAsLast());
  }
  // Ground of many boxes (tested a group at a time): a quad over any one of them stays, one
  // in the gaps between them goes below, wherever in the list the box lies.
  {
    std::vector<fe::Batch2D::Box> ground;
    for (int i = 0; i < 40; ++i) ground.push_back(fe::Batch2D::boxOf(quad(40.0f * i), 1));
    struct Case {
      float x;
      bool lifted;
    };
    for (const Case c :
         {Case{0, false}, Case{15 * 40, false}, Case{16 * 40, false}, Case{37 * 40 + 2, false},
          Case{39 * 40, false}, Case{37 * 40 + 20, true}, Case{40 * 40 + 20, true}}) {
      SCOPED_TRACE(c.x);
      fe::Batch2D upper, lower;
      upper.begin(1920, 1920, 1);
      lower.begin(1920, 1920, 1);
      upper.keepGround(ground);
      upper.liftInto(&lower);
      upper.add(quad(c.x));
      EXPECT_EQ(lower.quadCount() == 1, c.lifted);
    }
  }
  // Lifting what kept still for three frames: a quad that changed waits that long again, and
  // a text quad counts as changed when the texture it reads holds something new.
  {
    fe::Batch2D upper, lower;
    auto frame = [&](const std::vector<float>& xs, std::uint64_t version) {
      upper.begin(1080, 1920, 1);
      lower.begin(1080, 1920, 1);
      upper.keepGround({});
      upper.liftStillInto(&lower, 3);
      upper.setTextureVersion(version);
      std::string lifted;
      for (float x : xs) {
        fe::Quad2D q = quad(x);
        if (x >= 100) {
          q.shape = fe::Shape::Texture;
          q.texture = 7;
        }
        const int before = lower.quadCount();
        upper.add(q);
        lifted += lower.quadCount() > before ? 'L' : '.';
      }
      return lifted;
    };
    struct Step {
      std::vector<float> xs;
      std::uint64_t version;
      const char* lifted;
    };
    const Step steps[] = {
        {{0, 40, 100}, 1, "..."},
        {{0, 40, 100}, 1, "..."},
        {{0, 40, 100}, 1, "..."},
        {{0, 40, 100}, 1, "LLL"},  // kept still in the three frames before
        {{0, 44, 100}, 1, "L.L"},  // the second moved
        {{0, 44, 100}, 1, "L.L"},
        {{0, 44, 100}, 1, "L.L"},
        {{0, 44, 100}, 2, "LL."},  // the texture holds something new
        {{0, 44, 100}, 2, "LL."},
        {{0, 44, 100}, 2, "LL."},
        {{0, 44, 100}, 2, "LLL"},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i)
      EXPECT_EQ(frame(steps[i].xs, steps[i].version), steps[i].lifted) << "frame " << i;
  }
  // A turned quad covers its turned corners; a soft edge reaches past the shape.
  fe::Quad2D q = quad(100);
  q.angle = 45;
  EXPECT_NEAR(fe::Batch2D::boxOf(q, 1).x1 - 105, (4 + 2) * std::sqrt(2.0f) + 1, 1e-3f);
  q.angle = 0;
  q.soft = 10;
  EXPECT_NEAR(fe::Batch2D::boxOf(q, 1).x1 - 105, 4 + 10 + 2 + 1, 1e-3f);
}

// A shape batch of its own drawing straight into the shared window, for pictures of shapes.
struct ShapeCanvas {
  fe::Gl& gl = app().platform()->gl();
  fe::ShapeDrawer batch;
  std::string error;
  bool ready = false;
  int w = 0, h = 0;
  ShapeCanvas() {
    ready = batch.init(gl, error);
    app().platform()->drawableSize(w, h);
  }
  ~ShapeCanvas() { batch.destroy(); }
  // The window cleared to the ground colour, then each list drawn in turn.
  fe::PixelImage draw(const std::vector<std::vector<fe::Quad2D>>& draws, eng::Color ground) {
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glViewport(0, 0, w, h);
    gl.glClearColor(ground.r, ground.g, ground.b, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    for (const auto& d : draws) batch.drawNow(d, static_cast<float>(w), static_cast<float>(h), 1);
    return app().readPixels();
  }
};

TEST(Render, EachShapeDrawsTheSameAloneAsAmongTheOthers) {
  // A run of one shape gets a shader made for that shape alone (round rects take the mixes'
  // one): its pixels must be the ones the shader for every shape draws.
  ShapeCanvas canvas;
  ASSERT_TRUE(canvas.ready) << canvas.error;
  const int w = canvas.w, h = canvas.h;
  std::vector<fe::Quad2D> quads;
  for (int i = 0; i < fe::kShapeCount; ++i) {
    fe::Quad2D q;
    q.shape = static_cast<fe::Shape>(i);
    q.center = {static_cast<float>(w) * (0.25f + 0.5f * static_cast<float>(i % 2)),
                static_cast<float>(h) * (0.125f + 0.25f * static_cast<float>(i / 2))};
    q.half = {static_cast<float>(w) * 0.15f, static_cast<float>(h) * 0.08f};
    q.color = {0.9f, 0.5f, 0.2f, 0.8f};
    q.radius = 6;
    q.soft = 3;
    q.angle = 10;
    q.extra = q.shape == fe::Shape::Rays ? 9.0f : q.shape == fe::Shape::Star ? 0.45f : 8.0f;
    quads.push_back(q);
  }
  auto drawn = [&](const std::vector<std::vector<fe::Quad2D>>& draws) {
    return canvas.draw(draws, {0.1f, 0.2f, 0.3f, 1});
  };
  const fe::PixelImage together = drawn({quads});
  std::vector<std::vector<fe::Quad2D>> alone;
  for (const fe::Quad2D& q : quads) alone.push_back({q});
  const fe::PixelImage apart = drawn(alone);
  // Runs of two shapes each: a mix's shader (with the cheap shapes taken along) draws them so too.
  std::vector<std::vector<fe::Quad2D>> pairs;
  for (std::size_t i = 0; i + 1 < quads.size(); i += 2) pairs.push_back({quads[i], quads[i + 1]});
  const fe::PixelImage paired = drawn(pairs);
  ASSERT_EQ(together.rgba.size(), apart.rgba.size());
  ASSERT_FALSE(together.rgba.empty());
  for (int i = 0; i < fe::kShapeCount; ++i) {
    SCOPED_TRACE(i);
    // Something of the shape shows inside its box.
    const fe::Quad2D& q = quads[static_cast<std::size_t>(i)];
    const int cx = static_cast<int>(q.center.x), cy = h - 1 - static_cast<int>(q.center.y);
    const int hx = static_cast<int>(q.half.x), hy = static_cast<int>(q.half.y);
    int shown = 0;
    for (int dy = -hy; dy <= hy; ++dy)
      for (int dx = -hx; dx <= hx; ++dx)
        if (std::fabs(together.at(cx + dx, cy + dy).r - 0.1f) > 0.05f) ++shown;
    EXPECT_GT(shown, 0);
  }
  for (const fe::PixelImage* other : {&apart, &paired}) {
    ASSERT_EQ(other->rgba.size(), together.rgba.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < together.rgba.size(); ++i)
      if (together.rgba[i] != other->rgba[i]) ++differing;
    EXPECT_EQ(differing, 0u) << (other == &apart ? "one shape a run" : "two shapes a run");
  }
}

TEST(Render, AGlowIsDrawnWhereverItShowsAndNoFurther) {
  // A glow's quad is cut down to where its falloff still changes an 8-bit pixel: every pixel
  // must be what blending the whole falloff gives, within a level, and a glow too faint to show
  // anywhere draws nothing. Over a dark and a light ground, for strong to barely seen glows.
  ShapeCanvas canvas;
  ASSERT_TRUE(canvas.ready) << canvas.error;
  const int w = canvas.w, h = canvas.h;
  const float alphas[] = {1.0f, 0.55f, 0.1f, 0.02f, 0.004f, 0.0015f};
  const eng::Color grounds[] = {{0.1f, 0.2f, 0.3f, 1}, {0.92f, 0.9f, 0.85f, 1}};
  const eng::Color colour{1.0f, 0.45f, 0.08f, 1};
  for (const eng::Color& ground : grounds) {
    std::vector<fe::Quad2D> glows;
    for (std::size_t i = 0; i < std::size(alphas); ++i) {
      fe::Quad2D q;
      q.shape = fe::Shape::Glow;
      q.center = {static_cast<float>(w) * (0.25f + 0.5f * static_cast<float>(i % 2)) + 0.3f,
                  static_cast<float>(h) * (0.17f + 0.33f * static_cast<float>(i / 2)) + 0.6f};
      q.half = {static_cast<float>(w) * 0.2f, static_cast<float>(w) * 0.25f};
      q.color = {colour.r, colour.g, colour.b, alphas[i]};
      glows.push_back(q);
    }
    const fe::PixelImage img = canvas.draw({glows}, ground);
    ASSERT_EQ(img.width, w);
    int most = 0, shown = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The falloff of every glow at this pixel's centre, blended in drawing order.
        const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(h - 1 - y) + 0.5f;
        float want[3] = {ground.r, ground.g, ground.b};
        for (const fe::Quad2D& q : glows) {
          const float rr = std::hypot((px - q.center.x) / q.half.x, (py - q.center.y) / q.half.y);
          const float s = std::clamp((rr - 0.75f) / 0.25f, 0.0f, 1.0f);
          const float a = q.color.a * std::exp(-3.5f * rr * rr) * (1 - s * s * (3 - 2 * s));
          const float c[3] = {q.color.r, q.color.g, q.color.b};
          for (int k = 0; k < 3; ++k) want[k] += a * (c[k] - want[k]);
        }
        const eng::Color got = img.at(x, y);
        const float have[3] = {got.r, got.g, got.b};
        const float at[3] = {ground.r, ground.g, ground.b};
        for (int k = 0; k < 3; ++k) {
          most = std::max(most, static_cast<int>(std::lround(std::fabs(have[k] - want[k]) * 255)));
          shown += std::lround(have[k] * 255) != std::lround(at[k] * 255);
        }
      }
    EXPECT_LE(most, 1) << ground.r;
    EXPECT_GT(shown, 0);
  }
  // Glows fainter than half a level reach no pixel; fainter ones reach less far.
  auto reach = [](float alpha) {
    fe::Quad2D q;
    q.shape = fe::Shape::Glow;
    q.half = {100, 100};
    q.color.a = alpha;
    const fe::Batch2D::Box b = fe::Batch2D::boxOf(q, 1);
    return b.x1 - 1;  // without the pixel for the rasteriser's rounding
  };
  EXPECT_LE(reach(0.5f / 255 * 0.8f), 0.0f);
  EXPECT_LT(reach(0.02f), reach(0.5f));
  EXPECT_LE(reach(1.0f), 100.0f);
}

TEST(Render, StringsShareOneAtlasAndAStringWithoutRoomGetsItsOwnTexture) {
  std::string font = fe::findFontPath("", true);
  if (font.empty()) GTEST_SKIP() << "no font";
  fe::TextCache text(app().platform()->gl(), font, font);
  text.beginFrame();
  fe::TextTexture a = text.get("LEVEL 1", 40), b = text.get("MOVES", 30);
  ASSERT_NE(a.texture, 0u);
  EXPECT_EQ(a.texture, b.texture);
  // Their places hold their size and do not overlap.
  const float k = static_cast<float>(text.atlasSize());
  EXPECT_NEAR((a.u1 - a.u0) * k, a.width, 1e-3);
  EXPECT_NEAR((a.v1 - a.v0) * k, a.height, 1e-3);
  bool apart = a.u1 <= b.u0 || b.u1 <= a.u0 || a.v1 <= b.v0 || b.v1 <= a.v0;
  EXPECT_TRUE(apart);
  EXPECT_EQ(text.get("LEVEL 1", 40).u0, a.u0);  // found again, not packed twice
  // Wider than any atlas: a texture of its own, and no new packing for it.
  fe::TextTexture huge = text.get(std::string(60, 'W'), 120);
  ASSERT_NE(huge.texture, 0u);
  EXPECT_GT(huge.width, fe::TextCache::kMaxAtlasSize);
  EXPECT_NE(huge.texture, a.texture);
  std::uint64_t before = text.generation();
  text.beginFrame();
  EXPECT_EQ(text.generation(), before);
  EXPECT_EQ(text.get("LEVEL 1", 40).u0, a.u0);
  // Wider than this atlas but not the largest: packed again next frame, into a larger atlas
  // once a frame's strings alone do not fit.
  const int first = text.atlasSize();
  const std::string wide(8, 'W');
  fe::TextTexture w = text.get(wide, 80);
  ASSERT_GT(w.width, first);
  ASSERT_LT(w.width, 2 * first - 2);
  EXPECT_NE(w.texture, a.texture);
  text.beginFrame();
  EXPECT_NE(text.generation(), before);
  EXPECT_EQ(text.size(), 0u);
  EXPECT_EQ(text.atlasSize(), first);  // that frame began with strings packed already
  text.get(wide, 80);
  text.beginFrame();
  EXPECT_EQ(text.atlasSize(), 2 * first);
  fe::TextTexture again = text.get(wide, 80), small = text.get("LEVEL 1", 40);
  EXPECT_EQ(again.texture, small.texture);
}

// The atlas's first side follows the viewport until the atlas is made; a string too wide for
// it still grows it, and the next frame's viewport does not take that back.
TEST(Render, TheFirstAtlasFitsTheViewportAndGrowsAsBefore) {
  std::string font = fe::findFontPath("", true);
  if (font.empty()) GTEST_SKIP() << "no font";
  const int half = fe::TextCache::kFirstAtlasSize / 2;
  for (auto [height, side] : std::vector<std::pair<int, int>>{
           {960, half}, {fe::TextCache::kSmallViewport, half}, {1920, 2 * half}, {0, 2 * half}}) {
    fe::TextCache text(app().platform()->gl(), font, font);
    text.fitAtlasTo(height);
    EXPECT_EQ(text.atlasSize(), side) << height;
  }
  fe::TextCache text(app().platform()->gl(), font, font);
  text.fitAtlasTo(960);
  text.beginFrame();
  const std::string wide(5, 'W');  // wider than the small atlas at this size
  fe::TextTexture w = text.get(wide, 80);
  ASSERT_GT(w.width, half);
  ASSERT_LT(w.width, 2 * half - 2);
  text.fitAtlasTo(960);
  text.beginFrame();
  EXPECT_EQ(text.atlasSize(), 2 * half);
  text.fitAtlasTo(960);
  text.beginFrame();
  EXPECT_EQ(text.atlasSize(), 2 * half);
  fe::TextTexture again = text.get(wide, 80), small = text.get("LEVEL 1", 40);
  EXPECT_EQ(again.texture, small.texture);
  text.fitAtlasTo(1920);  // made already: what is packed stays where it is
  EXPECT_EQ(text.atlasSize(), 2 * half);
}

// One open font per file serves every size: each string comes out at the size it asked for,
// whatever was rendered before it, and bold and regular stay apart.
TEST(Render, StringsTakeTheirOwnSizeAndWeightWhateverWasRenderedBefore) {
  std::string bold = fe::findFontPath("", true), regular = fe::findFontPath("", false);
  if (bold.empty() || regular.empty() || bold == regular) GTEST_SKIP() << "no bold and regular";
  fe::TextCache text(app().platform()->gl(), bold, regular);
  text.beginFrame();
  fe::TextTexture small = text.get("Ag", 17), large = text.get("Ag", 40);
  fe::TextTexture smallAgain = text.get("gA", 17), largeAgain = text.get("gA", 40);
  ASSERT_GT(small.height, 0);
  EXPECT_GT(large.height, 2 * small.height);
  EXPECT_EQ(smallAgain.height, small.height);
  EXPECT_EQ(largeAgain.height, large.height);
  fe::TextTexture heavy = text.get("WWWW", 30, true), light = text.get("WWWW", 30, false);
  fe::TextTexture heavyAgain = text.get("WWWWW", 30, true);
  EXPECT_GT(heavy.width, light.width);
  EXPECT_GT(heavyAgain.width, heavy.width);
  EXPECT_EQ(heavyAgain.height, heavy.height);
}
// With MATCHFIRE_PREVIEW_PNG=FILE, writes the full demo scene for a look at the renderer.
TEST(Render, Preview) {
  const char* out = std::getenv("MATCHFIRE_PREVIEW_PNG");
  if (!out) GTEST_SKIP() << "set MATCHFIRE_PREVIEW_PNG to write a preview";
  Scene s(true);
  for (int i = 0; i < 30; ++i) s.world->step(1.0 / 60);
  app().drawFrame(*s.world);
  EXPECT_TRUE(app().saveScreenshot(out)) << app().lastError();
}

}  // namespace
