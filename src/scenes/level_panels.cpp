// The end panels' extra lines, the stars, the set's end and the restart question, driven by
// the game's own state: the UI manager's win, the board's moves and goals, the panels shown.
#include "scenes/level_panels.h"

#include <algorithm>

#include "board/goal_object.h"
#include "board/grid_controller.h"
#include "flow/game_manager.h"
#include "flow/ui_manager.h"
#include "scenes/pause_menu.h"

namespace mf {

// Polls the UI manager once a frame and reacts a single time to each of three events: the win, the
// win panel appearing and the fail panel appearing. The win is scored before its panel is filled,
// because the panel takes its stars from the result left in earned_. Button listeners added in
// start() run the rest: the restart question, which holds the world paused while it waits for an
// answer, and the panel that follows the last level.
thread_local eng::Ref<LevelPanels> LevelPanels::instance;

namespace {

bool shown(const eng::Ref<eng::Object>& o) {
  // Tests the whole parent chain, so a panel under a hidden parent counts as not shown, as does an
  // empty reference.
  return o && o->activeInHierarchy();
}

void show(const eng::Ref<eng::Object>& o, bool on) {
  if (o) o->setActive(on);
}

void bind(eng::Ref<eng::Button>& b, eng::Ref<LevelPanels> self, void (LevelPanels::*fn)()) {
  if (b)
    b->addListener([self, fn] {
      // The reference is asked at each press, so the listener holds no bare pointer to the
      // component.
      if (LevelPanels* p = self.get()) (p->*fn)();
    });
}

}  // namespace

void LevelPanels::awake() {
  instance = this;
}

void LevelPanels::start() {
  eng::Ref<LevelPanels> self(this);
  if (askRestartBtn)
    askRestartBtn->addListener([self] {
      if (self) self->AskRestart(false);
    });
  bind(cancelRestartBtn, self, &LevelPanels::CancelRestart);
  // The question's RESTART is the UI manager's reset button, which reloads the scene; a scene
  // loads only while the world runs.
  if (confirmRestartBtn)
    confirmRestartBtn->addListener([self] {
      if (self) self->world().setPaused(false);
    });
  if (failMenuBtn)
    failMenuBtn->addListener([] {
      if (PauseMenu* p = PauseMenu::instance.get()) p->Open();
    });
  if (lastNextBtn)
    lastNextBtn->addListener([self] {
      if (self) show(self->finishedPanel, true);
    });
  if (playOnBtn)
    playOnBtn->addListener([] {
      if (UIManager* ui = UIManager::instance.get()) ui->ContinueAfterWin();
    });
  // The scene builder leaves these two panels and the second NEXT button active, so they have to
  // be hidden here.
  show(confirmPanel, false);
  show(finishedPanel, false);
  if (lastNextBtn) lastNextBtn->object().setActive(false);
}

int LevelPanels::movesUsed() const {
  const GridController* gc = GridController::instance.get();
  if (!gc || gc->levelNumber < 0 || gc->levelNumber >= static_cast<int>(gc->missionList.size()))
    return 0;
  // A mission of 20 moves with 8 left gives 12. Without a board or a valid mission the result is
  // 0, which AskRestart treats as nothing to lose.
  return gc->missionList[static_cast<std::size_t>(gc->levelNumber)].moveCount - gc->moveCount;
}

bool LevelPanels::lastLevel() const {
  const UIManager* ui = UIManager::instance.get();
  // Scene numbers start at 0 and include the two start-up scenes: 10 levels make 12 scenes, and
  // the last level is scene 11.
  return ui && ui->currentLevelID + 1 == world().sceneCount();
}

int LevelPanels::collectedStars() const {
  int sum = 0;
  // Each stored value is clamped to 0..3 before it is added, so the sum cannot pass
  // possibleStars().
  for (const std::string& name : starredLevels)
    sum += std::clamp(world().services().store->getInt(StarsKey(name), 0), 0, 3);
  return sum;
}

int LevelPanels::possibleStars() const {
  return 3 * static_cast<int>(starredLevels.size());
}

void LevelPanels::lateUpdate() {
  // After the routines of the frame, so a panel that opened in it is filled before it is drawn.
  UIManager* ui = UIManager::instance.get();
  if (!ui) return;
  if (!scored_ && ui->Won()) scoreWin();
  if (!winFilled_ && shown(ui->winPanel)) fillWinPanel();
  if (!failFilled_ && shown(ui->failPanel)) fillFailPanel();
}

void LevelPanels::scoreWin() {
  // At the win itself, with the counters the game manager stores: the stars are kept even if
  // the game is left before the panel opens.
  scored_ = true;
  // scored_ is already set, so a level without thresholds is not tried again every frame; earned_
  // stays 0 and no star pops.
  if (!stars) return;
  earned_ = StarsFor(*stars, movesUsed());
  eng::IStore& store = *world().services().store;
  const std::string key = StarsKey(levelName);
  best_ = std::max(earned_, std::clamp(store.getInt(key, 0), 0, 3));
  // Compares with the raw stored value: 2 earned over a stored 3 writes nothing, while a stored 7
  // is clamped to 3 and written back.
  if (best_ != store.getInt(key, 0)) store.setInt(key, best_);
}

void LevelPanels::fillWinPanel() {
  winFilled_ = true;
  UIManager* ui = UIManager::instance.get();
  const GridController* gc = GridController::instance.get();
  if (winLevelTxt) winLevelTxt->text = "LEVEL " + std::to_string(ui->currentLevel);
  if (winMovesTxt && gc) {
    const int left = std::max(gc->moveCount, 0);
    winMovesTxt->text = std::to_string(left) + (left == 1 ? " MOVE LEFT" : " MOVES LEFT");
  }
  for (std::size_t i = 0; i < starImgs.size(); ++i) {
    if (!starImgs[i]) continue;
    eng::Object& o = starImgs[i]->object();
    o.setActive(stars.has_value());
    starImgs[i]->color = starOff;
    // Earned stars start small and pop in one after another.
    if (static_cast<int>(i) < earned_) o.localScale = {0.01f, 0.01f, 1};
  }
  if (earned_ > 0) startRoutine(popStars());
  // The two buttons share one place on the card, so exactly one may be active. The replacement
  // opens the finished panel, whose PLAY ON then continues.
  if (lastLevel() && ui->nextBtn && lastNextBtn) {
    ui->nextBtn->object().setActive(false);
    lastNextBtn->object().setActive(true);
  }
  if (finishedLevelsTxt)
    finishedLevelsTxt->text = "You have played all " + std::to_string(buildLevelCount) + " levels.";
  if (finishedStarsTxt)
    finishedStarsTxt->text =
        std::to_string(collectedStars()) + " / " + std::to_string(possibleStars());
}

eng::Routine LevelPanels::popStars() {
  co_await eng::WaitSeconds{starsFrom};
  for (int i = 0; i < earned_ && i < static_cast<int>(starImgs.size()); ++i) {
    if (eng::Image* img = starImgs[static_cast<std::size_t>(i)].get()) {
      img->color = starOn;
      eng::Object* o = &img->object();
      eng::Ref<eng::Object> ref(o);
      eng::Ref<LevelPanels> self(this);
      // Growing takes 0.14 s and settling 0.12 s, together 0.26 s, which fits within the default
      // 0.3 s between stars.
      world().tweenScale(o, {1.25f, 1.25f, 1}, 0.14f).onComplete([self, ref] {
        if (self && ref) self->world().tweenScale(ref.get(), {1, 1, 1}, 0.12f);
      });
      world().services().audio->play(eng::SoundEffect::Star);
    }
    co_await eng::WaitSeconds{starEvery};
  }
}

void LevelPanels::fillFailPanel() {
  failFilled_ = true;
  const GridController* gc = GridController::instance.get();
  if (failReasonTxt) failReasonTxt->text = "Out of moves";
  std::vector<const GoalObject*> missing;
  if (gc)
    for (const auto& g : gc->goalObjectList)
      if (g && g->object().activeSelf() && !g->isTrue && g->goal > 0) missing.push_back(g.get());
  // Goals beyond the number of icons are left out.
  const std::size_t n = std::min(missing.size(), missingIcons.size());
  for (std::size_t i = 0; i < missingIcons.size(); ++i) {
    eng::Image* icon = missingIcons[i].get();
    if (!icon) continue;
    icon->object().setActive(i < n);
    // Besides hiding spare icons, this keeps n - 1 below from wrapping around when nothing is
    // missing.
    if (i >= n) continue;
    icon->sprite = missing[i]->image ? missing[i]->image->sprite : nullptr;
    // Centres the row on 0: with a slot of 200, two icons sit at -100 and 100, three at -200, 0
    // and 200.
    if (auto* rt = icon->object().getComponent<eng::RectTransform>())
      rt->anchoredPosition.x =
          (static_cast<float>(i) - static_cast<float>(n - 1) / 2) * missingSlot;
    if (i < missingCounts.size() && missingCounts[i])
      missingCounts[i]->text = std::to_string(missing[i]->goal);
  }
}

void LevelPanels::AskRestart(bool fromPause) {
  UIManager* ui = UIManager::instance.get();
  GridController* gc = GridController::instance.get();
  if (!ui) return;
  // Nothing to lose: before the first move, or once the level is won or lost.
  if (movesUsed() <= 0 || (gc && gc->gameEnd) || ui->Won()) {
    // Coming from the pause panel the world is still held, and the reload needs it running.
    world().setPaused(false);
    ui->ResetLevel();
    return;
  }
  restartFromPause_ = fromPause;
  if (PauseMenu* p = PauseMenu::instance.get()) show(p->panel, false);
  show(confirmPanel, true);
  world().setPaused(true);
}

void LevelPanels::CancelRestart() {
  show(confirmPanel, false);
  PauseMenu* p = PauseMenu::instance.get();
  // Returns before the unpause below, so the game does not run on behind the reopened pause panel.
  if (restartFromPause_ && p) {
    p->Open();
    return;
  }
  world().setPaused(false);
}

bool LevelPanels::ConfirmShown() const {
  return shown(confirmPanel);
}

}  // namespace mf
