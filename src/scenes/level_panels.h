// What the end panels and the restart say beyond the game's own panels: the win's level, moves
// left and stars (kept at their best in the store), the fail's reason and the goals still
// missing, the panel after the last level of the build, and the question before a restart
// throws away moves already made.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "board/level_stars.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace mf {

class LevelPanels : public eng::Component {
 public:
  static thread_local eng::Ref<LevelPanels> instance;

  // The level: its file name (the stars' store key) and thresholds; the build's level count
  // and the names of its levels that carry stars (for the stars collected over the set).
  std::string levelName;
  std::optional<LevelStars> stars;
  int buildLevelCount = 0;
  std::vector<std::string> starredLevels;

  // Win panel.
  eng::Ref<eng::Text> winLevelTxt;             // "LEVEL 5"
  eng::Ref<eng::Text> winMovesTxt;             // "12 MOVES LEFT"
  std::vector<eng::Ref<eng::Image>> starImgs;  // three, left to right
  eng::Color starOn{1.0f, 0.8f, 0.22f, 1};
  eng::Color starOff{0.3f, 0.32f, 0.4f, 1};
  float starsFrom = 0.35f;  // seconds after the win panel opens: the first star lands
  float starEvery = 0.3f;
  // Fail panel.
  eng::Ref<eng::Text> failReasonTxt;  // "Out of moves"
  eng::Ref<eng::Object> missingRow;   // the goals still missing, one slot each
  std::vector<eng::Ref<eng::Image>> missingIcons;
  std::vector<eng::Ref<eng::Text>> missingCounts;
  float missingSlot = 200;
  eng::Ref<eng::Button> failMenuBtn;  // opens the pause panel
  // After the last level of the build.
  eng::Ref<eng::Button> lastNextBtn;  // stands in for the next button in the last scene
  eng::Ref<eng::Object> finishedPanel;
  eng::Ref<eng::Text> finishedLevelsTxt;
  eng::Ref<eng::Text> finishedStarsTxt;
  eng::Ref<eng::Button> playOnBtn;
  // Restart question (its RESTART button is the UI manager's reset button).
  eng::Ref<eng::Button> askRestartBtn;  // the interface's restart control
  eng::Ref<eng::Object> confirmPanel;
  eng::Ref<eng::Button> confirmRestartBtn;
  eng::Ref<eng::Button> cancelRestartBtn;

  void awake() override;
  void start() override;
  void lateUpdate() override;

  // A restart: straight away before the first move or once the level is over, else the
  // question first. `fromPause`: cancel goes back to the pause panel.
  void AskRestart(bool fromPause);
  void CancelRestart();
  bool ConfirmShown() const;

  // Stars of the win in this scene (0 before a win or without thresholds), and the best kept.
  int earnedStars() const { return earned_; }
  int bestStars() const { return best_; }
  // The moves the mission gave minus the moves left.
  int movesUsed() const;
  // Stars kept over the build's levels, and the most they can hold.
  int collectedStars() const;
  int possibleStars() const;
  bool lastLevel() const;

 private:
  void scoreWin();
  void fillWinPanel();
  void fillFailPanel();
  eng::Routine popStars();
  bool scored_ = false, winFilled_ = false, failFilled_ = false;
  bool restartFromPause_ = false;
  int earned_ = 0, best_ = 0;
};

}  // namespace mf
