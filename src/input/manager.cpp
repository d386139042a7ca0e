// The input component: the idle-hint counter, picking a match with the press ray, the
// quarter turn on release and what happens when the turn ends; and the board's side of a
// turn, counting the move.
#include "input/manager.h"

#include <algorithm>

#include "board/grid_controller.h"
#include "board/remote_tuning.h"
#include "effects/sound_manager.h"
#include "flow/ui_manager.h"
#include "pieces/match.h"

namespace mf {

thread_local eng::Ref<Manager> Manager::instance;

eng::Ref<Manager> RunningManager() {
  return Manager::instance;
}

namespace {

// The match piece of a picked object: on the object itself or on one of its parents.
Match* matchOf(eng::Object* o) {
  for (; o; o = o->parent())
    if (auto* m = o->getComponent<Match>()) return m;
  return nullptr;
}

}  // namespace

void Manager::awake() {
  instance = this;
}

void Manager::start() {
  turnVector = {0, 90, 0};
  soundManager = SoundManager::instance;
  gridController = GridController::instance;
  tempTimer = readRemoteTuning(world(), kHintTime);
}

void Manager::update() {
  GridController* gc = gridController.get();
  timer += 0.01f;
  if (timer > tempTimer) {
    timer = tempTimer - 1;
    if (gc) gc->ControlHint();
  }
  if (!gc || gc->shuffle || gc->gameEnd || gc->waiting) return;
  RayControl();
  if (world().input().keyDown(eng::Key::Up)) gc->PositionControl();
}

void Manager::HintActive() {
  if (GridController* gc = gridController.get()) gc->ControlHint();
}

void Manager::Win_FailControl() {
  if (GridController* gc = gridController.get()) gc->WinFailControl();
}

void Manager::RayControl() {
  GridController* gc = gridController.get();
  const eng::FrameInput& in = world().input();
  eng::Camera* cam = world().mainCamera();
  if (!gc || !cam) return;
  eng::Ray ray = cam->screenPointToRay(in.pointer);

  // A match taken off the board while the press was held (a shuffle hides the old board and
  // puts others in its cells) is out of play: the release turns nothing and spends nothing.
  if (in.released && mainMatch && Retired(*gc, *mainMatch)) mainMatch.reset();
  if (in.released && mainMatch) {
    Match* m = mainMatch.get();
    // A match still turning, burning or locked ignores the release; so does the whole frame.
    if (gc->shuffle || m->burn || m->rotating || m->controlOn) return;
    gc->rotatingObject = true;
    cancelInvoke(kWinFailControlCall);
    gc->RemoveMoveCount();
    invoke(kWinFailControlCall, 2, [this] { Win_FailControl(); });
    m->controlOn = true;
    m->rotating = true;
    world().services().audio->play(eng::SoundEffect::Turn);
    if (UIManager* ui = UIManager::instance.get()) ui->SetTutorial();
    eng::Ref<Manager> self(this);
    eng::Ref<Match> turned(m);
    world()
        .tweenRotateBy(&m->object(), turnVector, 0.2f)
        .setEase(eng::Ease::Linear)
        .onComplete([self, turned] {
          if (self && turned) self->TurnEnd(turned.get());
        });
  }

  if (in.pressed) {
    mainMatch.reset();
    if (auto hit = world().raycast(ray, 1500, mask)) {
      timer = 0;
      mainMatch = matchOf(hit->object);
    }
  }
}

void GridController::RemoveMoveCount() {
  moveCount = std::max(0, moveCount - 1);
  TextUpdate();
}

bool Manager::Retired(const GridController& gc, const Match& m) {
  if (!m.object().activeInHierarchy()) return true;
  const int g = m.gridNumber;
  if (g < 0 || g >= static_cast<int>(gc.gridBoxList.size())) return true;
  const GridBox* cell = gc.gridBoxList[static_cast<std::size_t>(g)].get();
  // A match still dropping in is not yet its cell's active match; another match is.
  return !cell || (cell->activeMatch && cell->activeMatch.get() != &m);
}

void Manager::TurnEnd(Match* m) {
  GridController* gc = gridController.get();
  // A shuffle may start while a match turns: it hides the turning match and puts a reserve
  // match into its cell. The hidden match is out of play, so its turn ends without a burn; a
  // burn would clear the new match's cell and free it, and the refill would then drop a second
  // match onto the one still standing there.
  // The turn is over: the match no longer turns when its contacts are read.
  m->rotating = false;
  bool ready = !(gc && Retired(*gc, *m)) && m->MinimumCountControl();
  if (ready && !m->HasDirection(m->endingDirection)) {
    // A burn along a direction without burn steps would never end and keep the match and
    // the board locked; the turn ends as one that burns nothing.
    m->LogMissingDirection(m->endingDirection);
    ready = false;
  }
  if (ready) {
    m->CenterControl();
    startRoutine(m->BurnMatch(m->endingDirection));
    return;
  }
  m->controlOn = false;
  if (gc) gc->rotatingObject = false;
}

}  // namespace mf
