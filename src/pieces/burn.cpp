// The timed burn of a match: its start, its steps along one direction, the spreading to
// touching matches of its colour and the removal of the burnt match.
#include <algorithm>
#include <string>

#include "board/grid_controller.h"
#include "effects/effect_manager.h"
#include "effects/sound_manager.h"
#include "pieces/match.h"

namespace mf {

bool Match::HasDirection(int direction) const {
  return direction >= 0 && direction < static_cast<int>(maskList.size());
}

void Match::LogMissingDirection(int direction) {
  if (missingDirectionLogged_) return;
  missingDirectionLogged_ = true;
  world().log("burn skipped: " + object().name + " has no burn steps for direction " +
              std::to_string(direction));
}

eng::Routine Match::BurnMatch(int direction) {
  SetYatay();
  if (HasDirection(direction) && !burn) {
    GridController* gc = Board();
    counter = 0;
    activeDirection = direction;
    if (gc) {
      ++gc->activeBurnedCount;
      if (GridBox* cell = gc->cellAt(gridNumber)) cell->activeMatch.reset();
      gc->FakeTextUpdate(colorNumber);
    }
    burn = true;
    SoundManager* sound = soundManager ? soundManager.get() : SoundManager::instance.get();
    if (sound) sound->Burn();
    if (gc)
      std::erase_if(gc->sceneMatchList,
                    [this](const eng::Ref<Match>& m) { return m.get() == this; });
    if (matchObject)
      if (auto* r = matchObject->getComponent<eng::Renderer>()) r->castShadows = false;
    BurnedSpeed();
  }
  co_await eng::NextFrame{};
}

void Match::BurnedSpeed() {
  if (!HasDirection(activeDirection)) return;
  const auto& steps = maskList[static_cast<std::size_t>(activeDirection)].mainMaskList;
  int n = static_cast<int>(steps.size());
  EffectManager* fx = effectManager ? effectManager.get() : EffectManager::instance.get();
  if (counter >= 0 && counter < n) {
    for (const auto& ref : steps[static_cast<std::size_t>(counter)].childMaskList) {
      eng::Object* o = ref.get();
      if (!o) continue;
      effectPos = o->position() + eng::Vec3{0, 0.3f, 0};
      eng::Object* parent = o->parent();
      bool fire = true;
      // Side connectors only flame where the indicator on that side shows a contact.
      if (parent && parent->name == "2")
        fire = IndicatorShown(2);
      else if (parent && parent->name == "3")
        fire = IndicatorShown(3);
      if (fire && fx) fx->PlayFireEffect(effectPos);
      o->setActive(true);
    }
  }
  GridController* gc = Board();
  if (counter >= n - 1) {
    BurnHitMatch();
    float wait = gc ? gc->burnedDestroyedTime : 0.001f;
    if (burnObject) {
      world()
          .tweenScale(burnObject.get(), {0, 0, 0}, 0.01f)
          .setEase(eng::Ease::Linear)
          .setDelay(wait)
          .onComplete([this] { Removed(); });
    } else {
      // Without a timer object the removal keeps the same delay through the schedule.
      invoke(kRemovedCall, wait + 0.01f, [this] { Removed(); });
    }
    return;
  }
  ++counter;
  invoke(kBurnedSpeedCall, gc ? gc->burnedSpeed : 0.001f, [this] { BurnedSpeed(); });
}

void Match::BurnHitMatch() {
  SetYatay();
  const ContactReader contacts(Board());
  for (int i = 0; i < static_cast<int>(matchPointList.size()); ++i) {
    MatchPoint* q = contacts.Contact(*this, i);
    if (!q) continue;
    Match* m = q->mainMatch.get();
    if (i >= 2 && DirectionControl(*m)) continue;
    if (m->rotating || m->controlOn || m->burn || m->donat) continue;
    if (m->colorNumber != colorNumber) continue;
    if (GridController* gc = Board()) ++gc->activeDownCount;
    // The neighbour's routine only waits one frame after its work; it runs on this match,
    // whose removal comes at least one frame later, and would simply stop with it.
    startRoutine(m->BurnMatch(q->pointNumber));
  }
}

void Match::Removed() {
  world().services().audio->play(eng::SoundEffect::BurnAway);
  GridController* gc = Board();
  if (gc) {
    gc->EndBurn();
    if (GridBox* cell = gc->cellAt(gridNumber)) cell->isFull = false;
  }
  world().destroy(&object());
}

}  // namespace mf
