// The invariants of a board at rest.
#include "sim/rest_check.h"

#include <cmath>
#include <map>

#include "board/grid_controller.h"
#include "engine/ui.h"
#include "pieces/match.h"

namespace mf::sim {

std::vector<std::string> restFaults(const GridController& gc) {
  std::vector<std::string> faults;
  auto fault = [&](const std::string& s) { faults.push_back(s); };
  std::map<const Match*, int> listed;
  for (const auto& m : gc.sceneMatchList)
    if (m) ++listed[m.get()];
  if (gc.sceneMatchList.size() != gc.gridBoxList.size())
    fault(std::to_string(gc.sceneMatchList.size()) + " matches listed for " +
          std::to_string(gc.gridBoxList.size()) + " cells");
  std::map<const Match*, int> seatedAt;
  for (std::size_t i = 0; i < gc.gridBoxList.size(); ++i) {
    const std::string at = "cell " + std::to_string(i) + ": ";
    const GridBox* cell = gc.gridBoxList[i].get();
    if (!cell) {
      fault(at + "missing");
      continue;
    }
    const Match* m = cell->match.get();
    if (!cell->isFull) fault(at + "not taken");
    if (!m) {
      fault(at + "holds no match");
      continue;
    }
    if (cell->activeMatch.get() != m) fault(at + "its active match is not its match");
    if (auto [it, fresh] = seatedAt.emplace(m, static_cast<int>(i)); !fresh)
      fault(at + "its match also stands in cell " + std::to_string(it->second));
    if (listed[m] != 1)
      fault(at + "its match is listed " + std::to_string(listed[m]) + " times among the matches");
    if (m->gridNumber != static_cast<int>(i))
      fault(at + "its match records cell " + std::to_string(m->gridNumber));
    if (!m->object().activeInHierarchy()) fault(at + "its match is hidden");
    if (!m->clickOn) fault(at + "its match has not landed (clickOn off)");
    if (m->controlOn || m->rotating || m->burn)
      fault(at + "its match is locked, turning or burning");
    const eng::Vec3 p = m->object().position();
    const eng::Vec3 home = cell->object().position();
    if (!eng::approxEqual(p, {home.x, 0, home.z})) fault(at + "its match stands off the cell");
    const float y = m->YAngle();
    if (std::fmod(y, 90.0f) != 0.0f)
      fault(at + "its match lies at " + std::to_string(y) + " degrees");
  }
  if (gc.activeBurnedCount != 0)
    fault("activeBurnedCount is " + std::to_string(gc.activeBurnedCount));
  // A refill that starts while drops of an earlier one are still in the air sets the count back
  // to 0, and those drops still count down when they land: at rest it is 0 or below.
  if (gc.activeDownCount > 0) fault("activeDownCount is " + std::to_string(gc.activeDownCount));
  // A chain that ends after the level was decided leaves the flag as it was, and nothing plays
  // on a decided board again; only an undecided board must have it clear.
  if (gc.rotatingObject && !gc.gameEnd) fault("rotatingObject is set while the level plays on");
  if (gc.shuffle) fault("shuffle is set");
  if (!gc.burnControlActive) fault("burnControlActive is clear");
  if (gc.moveCount < 0) fault("moveCount is " + std::to_string(gc.moveCount));
  if (gc.moveCountText && gc.moveCountText->text != std::to_string(gc.moveCount))
    fault("the move label shows \"" + gc.moveCountText->text + "\" for " +
          std::to_string(gc.moveCount) + " moves");
  return faults;
}

}  // namespace mf::sim
