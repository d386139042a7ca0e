// The stand-alone stick: colour, yellow highlight and the per-frame slide.
#include <gtest/gtest.h>

#include "prototypes/matchstick.h"
#include "support/test_board.h"

namespace mf {
namespace {

// Sets up one stick with its renderer and a known starting material, wakes the world and runs a
// frame, so that each test begins with a started stick. The tests then drive its colour, highlight
// and slide directly and read the results from the renderer's material and the object's position.
// One test builds a bare stick instead, to cover the case without a renderer.
struct Stick {
  test::TestBoard b{{}, test::kHeld};
  Matchstick* m = nullptr;
  eng::Renderer* rend = nullptr;
  Stick() {
    eng::Object* o = b.world().createObject("Matchstick");
    rend = o->addComponent<eng::Renderer>();
    rend->materials = {eng::makeMaterial("shared", {0.1f, 0.2f, 0.3f, 1})};
    m = o->addComponent<Matchstick>();
    m->rend = rend;
    b.world().awakeNew();
    b.frames(1);
  }
};

TEST(Matchstick, HighlightTurnsYellowAndBackToTheStoredColour) {
  Stick s;
  // Taken before the first colour change, so the last check can tell whether the original material
  // was altered.
  const eng::MaterialPtr shared = s.rend->materials[0];
  const eng::Color red{0.9f, 0.1f, 0.1f, 1};
  s.m->SetColor(red);
  EXPECT_EQ(s.m->GetColor(), red);
  EXPECT_EQ(s.rend->material()->color, red);
  s.m->Highlight(true);
  EXPECT_TRUE(s.m->isHighlighted);
  EXPECT_EQ(s.rend->material()->color, (eng::Color{1, 0.9215686f, 0.0156863f, 1}));
  EXPECT_EQ(s.m->GetColor(), red);  // the highlight does not change the stored colour
  s.m->Highlight(false);
  EXPECT_FALSE(s.m->isHighlighted);
  EXPECT_EQ(s.rend->material()->color, red);
  EXPECT_EQ(shared->color, (eng::Color{0.1f, 0.2f, 0.3f, 1}));  // other sticks keep theirs
}

TEST(Matchstick, MoveToSlidesAlongTheLineAndEndsExactlyOnTheTarget) {
  Stick s;
  s.m->object().setPosition({1, 0, 1});
  const eng::Vec3 target{4, 0, -3};
  s.m->MoveTo(target);
  EXPECT_EQ(s.m->object().position(), (eng::Vec3{1, 0, 1}));  // t = 0 on the first step
  float last = 0;
  for (int f = 0; f < 29; ++f) {
    s.b.frames(1);
    const eng::Vec3 p = s.m->object().position();
    const float done = (p.x - 1) / 3;
    // From (1, 1) to (4, -3) x grows by 3 while z falls by 4: halfway, x is 2.5 and z must be -1.
    EXPECT_NEAR(p.z, 1 - 4 * done, 1e-4f);  // on the line
    EXPECT_GT(done, last);
    EXPECT_LT(done, 1);
    last = done;
  }
  s.b.frames(3);
  // Compared exactly, so the slide has to finish on the target itself and not merely close to it.
  EXPECT_EQ(s.m->object().position(), target);
}

TEST(Matchstick, WithoutARendererColoursAreOnlyStored) {
  test::TestBoard b{{}, test::kHeld};
  auto* m = b.world().createObject("Bare")->addComponent<Matchstick>();
  m->SetColor({0, 1, 0, 1});
  m->Highlight(true);
  EXPECT_EQ(m->GetColor(), (eng::Color{0, 1, 0, 1}));
}

}  // namespace
}  // namespace mf
