// A board cell: its floor, the match that stands in it and its eight neighbour slots.
#pragma once

#include <vector>

#include "engine/world.h"

namespace mf {

class Match;

class GridBox : public eng::Component {
 public:
  int gridNumber = 0;                    // not consulted; the match carries the cell number
  bool isFull = false;                   // taken; set-up, refill, shuffle, Removed
  eng::Ref<eng::Renderer> rend;          // the floor renderer; start
  eng::MaterialPtr standartMat;          // the floor's own material (standart = standard); start
  eng::Ref<eng::Object> selectedObject;  // selection marker; scene, SelectedMat shows it
  eng::Ref<eng::Object> pasifSelectedObject;  // passive (pasif) marker; PassiveSelectedMat
  bool clickOn = false;                       // a marker shows; the marker methods, not consulted
  // The match that plays here (none while a new one drops in or it burns); set-up, refill,
  // shuffle, BurnMatch.
  eng::Ref<Match> activeMatch;
  eng::Ref<eng::Object> gosterge;  // indicator (gosterge) object; scene, hidden at start
  // The match assigned here, also while it falls, drops in or burns; set-up, refill, shuffle.
  eng::Ref<Match> match;
  // Eight slots: 0 = g + 1, 1 = g - 8, 2 = g - 1, 3 = g + 8, then the same two cells away;
  // none where the board ends. AssignNeighbourGridBox at start.
  std::vector<eng::Ref<GridBox>> neighbourGridBox;

  void start() override;
  void ClearMat();
  void SelectedMat();
  void PassiveSelectedMat();
  void AssignMatch(Match* m);
  void AssignNeighbourGridBox();
  void AddMatchtoGiftBox(int index, int indexer, int limit);
  void AddMatchtoGiftBoxMore(int index, int indexer, int limit);
  void NeighbourHint(eng::MaterialPtr mat, eng::MaterialPtr mat2);
};

}  // namespace mf
