// The invariants of a board at rest, stated once for the soak, the tests and the bots.
#pragma once

#include <string>
#include <vector>

namespace mf {
class GridController;
}

namespace mf::sim {

// What is wrong with a settled board, one line per fault; empty when all holds. At rest every
// cell is taken by exactly one shown, settled match standing at the cell, listed once among the
// board's matches; nothing turns, burns, falls or is locked; the counters and flags are back at
// rest (no burning match counted, no drop outstanding, no turn or shuffle under way while the
// level plays on, the burn scan armed) and the move label shows the move count, never below 0.
std::vector<std::string> restFaults(const GridController& gc);

}  // namespace mf::sim
