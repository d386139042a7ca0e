// The tutorial hands: registers the manager and shows the scene's step 0.51 s after start.
#include "flow/tutorial_manager.h"

#include "board/grid_controller.h"

namespace mf {

thread_local eng::Ref<TutorialManager> TutorialManager::instance;

void TutorialManager::awake() {
  instance = this;
}

void TutorialManager::start() {
  gridController = GridController::instance;
  invoke(kOpenNextHandCall, 0.51f, [this] { OpenNextHand(); });
}

// A tutorialNumber outside gridMains changes nothing, so gridNumbers keeps its earlier value.
void TutorialManager::OpenNextHand() {
  if (tutorialNumber < 0 || static_cast<std::size_t>(tutorialNumber) >= gridMains.size()) return;
  // Set before the hand is looked up, so a step without a hand still provides its cells. The
  // pointer reaches into gridMains, which must not be resized while it is in use.
  gridNumbers = &gridMains[static_cast<std::size_t>(tutorialNumber)].gridNumberList;
  if (static_cast<std::size_t>(tutorialNumber) >= handList.size()) return;
  if (eng::Object* hand = handList[static_cast<std::size_t>(tutorialNumber)].get())
    hand->setActive(true);
}

// Hides the hand at the current tutorialNumber, so call it before changing that number;
// gridNumbers stays set.
void TutorialManager::CloseHand() {
  if (tutorialNumber < 0 || static_cast<std::size_t>(tutorialNumber) >= handList.size()) return;
  if (eng::Object* hand = handList[static_cast<std::size_t>(tutorialNumber)].get())
    hand->setActive(false);
}

}  // namespace mf
