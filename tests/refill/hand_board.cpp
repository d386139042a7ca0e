// The hand-built refill board: level-scene geometry without the rest of a level scene.
#include "refill/hand_board.h"

#include <algorithm>

#include "scenes/level_scene.h"

namespace mf::test {

// Builds a world holding only grid cells and a controller, then lets a test set up and step board
// states by hand. The constructor fills the controller's lists, and place and burnOut afterwards
// keep each cell's links and sceneMatchList in agreement. New pieces come from the controller's
// first template, the one made here.
eng::Prefab handMatchTemplate() {
  eng::Prefab p;
  p.name = "Match";
  p.build = [](eng::World& w) {
    eng::Object* o = w.createObject("Match");
    auto* r = o->addComponent<eng::Renderer>();
    r->mesh = eng::Mesh::Stick;
    r->materials = {eng::makeMaterial("Body", {}), eng::makeMaterial("Body", {})};
    auto* m = o->addComponent<Match>();
    m->rend = r;
    return o;
  };
  return p;
}

// The world gets a pointer to random, which is declared before it and so is destroyed after it.
HandBoard::HandBoard(int rows_, std::uint32_t seed) : random(seed), rows(rows_) {
  eng::Services services;
  services.random = &random;
  world = std::make_unique<eng::World>(services);
  eng::World& w = *world;
  for (int g = 0; g < rows * 8; ++g) {
    eng::Object* o = w.createObject("Grid_" + std::to_string(g));
    o->layer = kLayerGrid;
    o->localPosition = cellPosition(g, rows);
    auto* box = o->addComponent<eng::BoxCollider>();
    box->center = {0, -0.5f, 0};
    box->size = {2.3f, 0.4f, 2.3f};
    cells.push_back(o->addComponent<GridBox>());
  }
  eng::Object* gco = w.createObject("GridController");
  gc = gco->addComponent<GridController>();
  // Hidden, so that its start-up, burn scan and move check stay out of the refill under test.
  gco->setActive(false);
  for (GridBox* c : cells) gc->gridBoxList.emplace_back(c);
  gc->matchObjectList.push_back(handMatchTemplate());
  gc->rotationList = {0, 90, 180, 270};
  for (int c = 0; c < 6; ++c) {
    gc->matList.push_back(eng::makeMaterial("Side_" + std::to_string(c), {}));
    gc->matListFront.push_back(eng::makeMaterial("Front_" + std::to_string(c), {}));
  }
  gc->maxColorCount = 3;
  gc->colorNumberInLevel = {0, 1, 2};
  w.awakeNew();
  // Reversed copy: with two rows it runs from cell 15 down to cell 0.
  gc->gridBoxOrjinalList.assign(gc->gridBoxList.rbegin(), gc->gridBoxList.rend());
  for (auto& c : gc->gridBoxOrjinalList) c->AssignNeighbourGridBox();
}

// Expects an empty cell, since an earlier match would be overwritten without being destroyed.
// Colours run from 0 to 5; at() throws for others.
Match* HandBoard::place(int g, int colour, float recorded, bool settled) {
  eng::Object* o = world->instantiate(gc->matchObjectList[0], cellPos(g), {0, 0, 0});
  auto* m = o->getComponent<Match>();
  auto sz = static_cast<std::size_t>(colour);
  m->SetColor(colour, gc->matList.at(sz), gc->matListFront.at(sz));
  m->rotationYAxis = recorded;
  m->gridNumber = g;
  GridBox& c = cell(g);
  c.match = m;
  c.isFull = true;
  if (settled) {
    c.activeMatch = m;
    m->clickOn = true;
    gc->sceneMatchList.emplace_back(m);
  }
  return m;
}

void HandBoard::fill() {
  // Testing isFull spares unsettled matches too. Cell 8 gets colour 2, so columns do not repeat
  // one colour.
  for (int g = 0; g < rows * 8; ++g)
    if (!cell(g).isFull) place(g, g % 3);
}

void HandBoard::burnOut(int g) {
  GridBox& c = cell(g);
  // Read before the links are cleared; an empty cell yields null and ends below.
  Match* m = c.match.get();
  c.isFull = false;
  c.activeMatch = nullptr;
  c.match = nullptr;
  if (!m) return;
  // Unlisted before destruction, while the entry still compares equal to m.
  std::erase_if(gc->sceneMatchList, [m](const eng::Ref<Match>& r) { return r.get() == m; });
  world->destroy(&m->object());
}

void HandBoard::frames(int n, double dt) {
  for (int i = 0; i < n; ++i) world->step(dt);
}

std::vector<std::string> HandBoard::logSince(std::size_t from) const {
  const auto& lines = world->logLines();
  // Keeps the start iterator within the log; from 3 of 5 lines returns the last two.
  if (from >= lines.size()) return {};
  return {lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end()};
}

}  // namespace mf::test
