// The refill's own part: the new matches whose drop is still under way and the stagger of the
// next one, and the steps that create, drop and land them on the board they are given.
#pragma once

#include <vector>

#include "board/grid_controller.h"
#include "engine/world.h"

namespace mf {

class Match;

// Sits on the board controller's object (added the first time a refill needs it) and holds no
// per-frame work. Its steps read and write the board through the controller they are handed.
class Refill : public eng::Component {
 public:
  Refill() { dataOnly_ = true; }
  // The refill of `board`.
  static Refill& Of(GridController& board);

  // A new match into every cell still empty, from the highest cell number down.
  void AddNewMatch(GridController& board);
  // A new match has landed: it settles in its cell and may burn from now on.
  void DropEnd(GridController& board, Match* m);
  // A match about to fall that is still dropping in lands where it is first: its drop would
  // otherwise carry it back to the cell it has just left.
  void TakeOverDrop(GridController& board, Match* m);

  // Start delay of the next new match's drop (the stagger); PositionControl clears it,
  // AddNewMatch adds to it after every new match.
  float delay = 0;

 private:
  struct Drop {
    eng::Ref<Match> match;
    eng::Tween tween;
  };
  std::vector<Drop> dropList;  // drops under way; AddNewMatch adds, DropEnd and TakeOverDrop end
};

}  // namespace mf
