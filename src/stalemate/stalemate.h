// The stalemate's own part: the move check's frame clock, the hidden reserve a shuffle puts
// back, the floors a hint tints, and the steps that check, shuffle and hint on the board they
// are given.
#pragma once

#include <vector>

#include "board/grid_controller.h"
#include "engine/world.h"

namespace mf {

class Match;

// Sits on the board controller's object (added by the board's start-up) and holds no per-frame
// work: the controller's lateUpdate drives the move check. Its steps read and write the board
// through the controller they are handed; the flag `shuffle` stays on the controller because
// the burn scan, the input and the runner read it too.
class Stalemate : public eng::Component {
 public:
  Stalemate() { dataOnly_ = true; }
  // The stalemate of `board`, added the first time it is asked for.
  static Stalemate& Of(GridController& board);
  // The stalemate of `board` if it has one yet (a board that has not started has none), for
  // readers that must not change the board.
  static const Stalemate* Find(const GridController& board);

  // The start-up's part: the hidden copy of the starting board, every cell's floor renderer
  // with the material a hint gives back, and the hint tint.
  void SetUp(GridController& board);
  // One frame of the move check's clock; the check runs when it passes 1.
  void CountFrame(GridController& board);
  // The move check: logs the first offered move, or shuffles a full board that offers none.
  void MoveControl(GridController& board);
  // Whether turning the match in cell n can make it burn: rules::passesMoveTest on the board
  // of active matches (ActiveBoard, pieces/match.h).
  static bool PassesMoveTest(const GridController& board, int n);
  // Every cell holds a settled match.
  static bool GridFullControl(const GridController& board);
  // Takes the board's matches off and flies the reserve into the cells.
  void ShuffleScene(GridController& board);
  // A fresh reserve from the level's starting layout, for the next shuffle.
  void CreateNewShuffle(GridController& board);
  // Pulses the floors of the lowest cell offering a move and its same-coloured neighbours.
  void ControlHint(GridController& board);

  float timer = 0;  // the move check's frame clock (+0.01 a frame); CountFrame
  // Hidden copies of the starting board, one per cell; SetUp, read by CreateNewShuffle.
  std::vector<eng::Ref<Match>> shuffles;
  // The hidden copies the next shuffle puts back; SetUp, ShuffleScene, CreateNewShuffle.
  std::vector<eng::Ref<Match>> shuffles2;
  // Per cell, the floor material a hint gives back (one/two); SetUp.
  std::vector<eng::MaterialPtr> matOrijinals;
  eng::MaterialPtr tempMat;  // the hint tint "TempMat"; SetUp
  // Per cell, the floor renderer a hint tints; SetUp.
  std::vector<eng::Ref<eng::Renderer>> gridBoxRend;
};

}  // namespace mf
