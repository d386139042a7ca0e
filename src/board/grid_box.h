// A board cell: its floor, the match that stands in it and its eight neighbour slots.
#pragma once

#include <vector>

#include "engine/world.h"

namespace mf {

class Match;

class GridBox : public eng::Component {
 public:
  int gridNumber = 0;  // not consulted; the match carries the cell number
  bool isFull = false;
  eng::Ref<eng::Renderer> rend;
  eng::MaterialPtr standartMat;
  eng::Ref<eng::Object> selectedObject;
  eng::Ref<eng::Object> pasifSelectedObject;
  bool clickOn = false;
  eng::Ref<Match> activeMatch;
  eng::Ref<eng::Object> gosterge;
  eng::Ref<Match> match;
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
