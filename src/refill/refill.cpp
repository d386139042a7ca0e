// The refill: the gravity pass that lets matches fall into emptied cells, the new matches that
// drop in from the spawn line into every cell still empty, their landing and their turn draw.
#include <algorithm>
#include <cmath>
#include <string>

#include "refill/refill.h"

#include "board/grid_controller.h"
#include "pieces/match.h"

namespace mf {

namespace {

constexpr float kSpawnZ = 20;         // new matches start on this line
constexpr float kFallSeconds = 0.1f;  // one row of fall
constexpr float kDropSecondsPerUnit = 0.025f;
constexpr float kDropStagger = 0.05f;  // start delay added after every new match

}  // namespace

void GridController::PositionControl() {
  // Levels are refused at load time without these; a scene built by hand may still lack them.
  if (matchObjectList.empty() || rotationList.size() < 4) {
    world().log("refill skipped: no match template or fewer than four rotations");
    return;
  }

  burnControlActive = false;
  const int cellCount = static_cast<int>(gridBoxList.size());
  // Move the first match that can fall one row, then start over from the first match, until a
  // whole pass moves nothing. A match falling several rows gets one move per row.
  for (;;) {
    bool moved = false;
    for (const eng::Ref<Match>& ref : sceneMatchList) {
      Match* m = ref.get();
      if (!m) continue;
      const int g = m->gridNumber;
      const int t = g + kBoardColumns;  // the cell below
      if (g < 0 || t >= cellCount) continue;
      GridBox* below = gridBoxList[static_cast<std::size_t>(t)].get();
      if (!below || below->isFull || below->activeMatch) continue;

      Refill::Of(*this).TakeOverDrop(*this, m);
      if (GridBox* from = gridBoxList[static_cast<std::size_t>(g)].get()) {
        from->isFull = false;
        from->activeMatch = nullptr;
        from->match = nullptr;
      }
      m->gridNumber = t;
      below->isFull = true;
      below->activeMatch = m;
      below->match = m;
      const eng::Vec3 p = below->object().position();
      world().tweenMove(&m->object(), {p.x, 0, p.z}, kFallSeconds).setEase(eng::Ease::Linear);
      moved = true;
      break;
    }
    if (!moved) break;
  }

  Refill& refill = Refill::Of(*this);
  refill.delay = 0;
  activeDownCount = 0;
  refill.AddNewMatch(*this);
}

Refill& Refill::Of(GridController& board) {
  if (Refill* r = board.object().getComponent<Refill>()) return *r;
  return *board.object().addComponent<Refill>();
}

void Refill::AddNewMatch(GridController& board) {
  const eng::Prefab& tmpl = board.matchObjectList[0];
  for (;;) {
    // The empty cell with the highest number: the bottom row first, right to left.
    int g = static_cast<int>(board.gridBoxList.size()) - 1;
    for (; g >= 0; --g) {
      GridBox* c = board.gridBoxList[static_cast<std::size_t>(g)].get();
      if (c && !c->isFull) break;
    }
    if (g < 0) {
      board.burnControlActive = true;
      return;
    }
    GridBox* cell = board.gridBoxList[static_cast<std::size_t>(g)].get();

    ++board.activeDownCount;
    const eng::Vec3 p = cell->object().position();
    const float a = board.GetRotation(cell);
    eng::Object* copy = world().instantiate(tmpl, {p.x, 0, kSpawnZ}, tmpl.euler);
    copy->localEuler = {0, a, 0};
    Match* m = matchPieceOf(copy);
    if (!m) {
      // A template without a match piece cannot fill the board; stop here and leave the scan
      // running rather than waiting for landings that never come.
      world().destroy(copy);
      --board.activeDownCount;
      board.burnControlActive = true;
      return;
    }
    board.sceneMatchList.emplace_back(m);
    m->gridNumber = g;
    cell->isFull = true;

    const int c = board.ChooseColor(g);
    if (c == -1) world().log("  !!!!!! PROBLEM");
    board.CheckColor(g, c, copy);
    // A colour outside the material lists keeps the template's look instead of empty slots.
    if (c >= 0 && c < static_cast<int>(board.matList.size())) m->SetColor(c, board);
    cell->match = m;

    const float duration = kDropSecondsPerUnit * std::fabs(kSpawnZ - p.z);
    eng::Ref<GridController> onBoard(&board);
    eng::Ref<Refill> self(this);
    eng::Ref<Match> dropped(m);
    eng::Tween drop = world()
                          .tweenMove(copy, {p.x, 0, p.z}, duration)
                          .setEase(eng::Ease::Linear)
                          .setDelay(delay)
                          .onComplete([onBoard, self, dropped] {
                            GridController* gc = onBoard.get();
                            Refill* refill = self.get();
                            Match* lm = dropped.get();
                            if (gc && refill && lm) refill->DropEnd(*gc, lm);
                          });
    std::erase_if(dropList, [](const Drop& d) { return !d.match || !d.tween.active(); });
    dropList.push_back({dropped, drop});
    delay += kDropStagger;
  }
}

void Refill::DropEnd(GridController& board, Match* m) {
  std::erase_if(dropList, [m](const Drop& d) { return !d.match || d.match.get() == m; });
  if (GridBox* home = board.cellAt(m->gridNumber)) home->activeMatch = m;
  m->clickOn = true;
  board.EndDown();
}

void Refill::TakeOverDrop(GridController& board, Match* m) {
  auto it = std::find_if(dropList.begin(), dropList.end(),
                         [m](const Drop& d) { return d.match.get() == m; });
  if (it == dropList.end()) return;
  eng::Tween drop = it->tween;
  dropList.erase(it);
  if (!drop.active()) return;
  drop.kill();
  DropEnd(board, m);
}

void GridController::EndDown() {
  --activeDownCount;
  if (activeDownCount <= 0) burnControlActive = true;
}

float GridController::GetRotation(GridBox* /*controlGrid*/) {
  return rules::newMatchTurn(refillRules(), *world().services().random);
}

}  // namespace mf
