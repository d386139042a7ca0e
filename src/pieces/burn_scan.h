// The automatic burn scan's own part: its clock, and the scan that sets off every match ready
// to burn on the board it is given.
#pragma once

#include "board/grid_controller.h"
#include "engine/world.h"

namespace mf {

// Sits on the board controller's object (added the first time the scan runs) and holds no
// per-frame work: the controller's update drives it. The flags that hold the scan back
// (`burnControlActive`, `rotatingObject`, `shuffle`, `gameEnd`) stay on the controller because
// the refill, the input, the stalemate and the runner read or write them too.
class BurnScan : public eng::Component {
 public:
  BurnScan() { dataOnly_ = true; }
  // The burn scan of `board`, added the first time it is asked for.
  static BurnScan& Of(GridController& board);

  // One frame of the scan's clock (four ticks a second) while the board lets it run; the scan
  // runs when the clock passes 1.
  void CountFrame(GridController& board);
  // Starts the burn of every settled, unlocked match that is ready to burn.
  void BurnControl(GridController& board);

  float burnedTime = 0;  // clock of the burn scan, fires every quarter second; CountFrame
};

}  // namespace mf
