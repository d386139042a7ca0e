// The tutorial hands of a tutorial scene: one step's hand shows shortly after the scene starts.
#pragma once

#include <vector>

#include "engine/world.h"

namespace mf {

class GridController;

// A design entry for one cell of a tutorial step.
struct GridDesign {
  int itemNumber = 0;
  int gridNumber = 0;
  eng::Vec3 euler{};
};

// One tutorial step: its cells and their design entries.
struct GridMain {
  std::vector<int> gridNumberList;
  std::vector<GridDesign> gridDesigns;
};

class TutorialManager : public eng::Component {
 public:
  static thread_local eng::Ref<TutorialManager> instance;
  // The name the first hand's showing is scheduled under at start.
  static constexpr const char* kOpenNextHandCall = "OpenNextHand";

  std::vector<GridMain> gridMains;
  int tutorialNumber = 0;
  eng::Ref<GridController> gridController;
  std::vector<eng::Ref<eng::Object>> handList;
  // The cell list of the current step itself (not a copy); none until the hand opens.
  std::vector<int>* gridNumbers = nullptr;

  void awake() override;
  void start() override;
  void OpenNextHand();
  void CloseHand();
};

}  // namespace mf
