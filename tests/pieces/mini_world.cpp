// The hand-built world of the match and burn tests.
#include "pieces/mini_world.h"

#include "scenes/level_scene.h"
#include "scenes/match_template.h"

namespace mf::test {

// Wires up a world with a hidden controller, eight cells a row and the sound and effect managers,
// then wakes it once their fields are filled in. Tests place matches afterwards, step frames or
// wait until the controller's burn count drops to zero, and read the outcome from cells, haptics
// or log lines. The world is given a pointer to the haptics member, which is declared before it
// and so is destroyed after it.
MiniWorld::MiniWorld(int r) : rows(r) {
  eng::Services services{};
  services.haptics = &haptics;
  haptics.setEnabled(true);
  world = std::make_unique<eng::World>(services);
  tpl = makeMatchTemplate();
  // The board controller stays hidden so that its level start-up never runs; its scan clock
  // is driven by the behaviour tests of a whole level instead.
  eng::Object* gco = world->createObject("GridController");
  gco->setActive(false);
  gc = gco->addComponent<GridController>();
  gc->burnedSpeed = 0.001f;
  gc->burnedDestroyedTime = 0.001f;
  gc->moveCount = 10;
  for (int g = 0; g < rows * 8; ++g) {
    eng::Object* c = world->createObject("Grid_" + std::to_string(g), gco);
    c->localPosition = cellPosition(g, rows);
    auto* cell = c->addComponent<GridBox>();
    cell->gridNumber = g;
    // The list index must equal gridNumber, because put() looks a cell up by its index in the
    // parallel list; with 4 rows the indices run from 0 to 31.
    gc->gridBoxList.push_back(cell);
    cells.push_back(cell);
  }
  sound = world->createObject("SoundManager")->addComponent<SoundManager>();
  fx = world->createObject("EffectManager")->addComponent<EffectManager>();
  fx->fireEffect = {"FireEffect", {}, [](eng::World& w) {
                      eng::Object* o = w.createObject("FireEffect");
                      o->addComponent<eng::ParticleEffect>();
                      return o;
                    }};
  fx->startEffect = {"StarEffect", {}, [](eng::World& w) {
                       eng::Object* o = w.createObject("StarEffect");
                       o->addComponent<eng::ParticleEffect>()->kind = "star";
                       return o;
                     }};
  world->awakeNew();
}

Match* MiniWorld::putAt(eng::Vec3 position, float angle, int colour) {
  eng::Object* o = world->instantiate(tpl, position, {0, angle, 0});
  auto* m = o->getComponent<Match>();
  m->colorNumber = colour;
  m->gridNumber = -1;
  m->clickOn = true;
  return m;
}

Match* MiniWorld::put(int g, float angle, int colour) {
  Match* m = putAt(cellPosition(g, rows), angle, colour);
  m->gridNumber = g;
  m->object().name = "M_" + std::to_string(g);
  // at() throws for a cell number outside the board, but by then the copy is already in the world.
  GridBox& cell = *cells.at(static_cast<std::size_t>(g));
  cell.match = m;
  cell.activeMatch = m;
  cell.isFull = true;
  gc->sceneMatchList.push_back(m);
  return m;
}

void MiniWorld::frames(int n, double dt) {
  for (int i = 0; i < n; ++i) world->step(dt);
}

bool MiniWorld::burnOut(int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    // Tested before stepping, so a board with nothing burning costs no frame; the check after the
    // loop catches a burn that ends on the very last step.
    if (gc->activeBurnedCount <= 0) return true;
    world->step(1.0 / 60.0);
  }
  return gc->activeBurnedCount <= 0;
}

int MiniWorld::logCount(const std::string& part) const {
  int n = 0;
  // Counts lines, not occurrences: a line holding the text twice adds one.
  for (const auto& l : world->logLines())
    if (l.find(part) != std::string::npos) ++n;
  return n;
}

}  // namespace mf::test
