// The reward coin flight in screen pixels: coins are children of their button and move by
// their offset from its centre, so a coin that arrives sits exactly on its target's point.
#include "flow/coin_explotion.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace mf {

// Converts screen positions to parent-relative offsets and tweens interface pictures between them,
// for a burst of reward coins and for single pictures sent from a world point. PlayReward starts
// ParaEffect, which scatters the coins in a ring and then sends them one by one to the target;
// each arrival calls Finalde, which hides the coins that are there. FlyToCanvas handles one
// picture and destroys it on landing. The coin list and the target are members because the routine
// and Finalde share them. FlyToCanvas needs the camera that start stores, so before then it does
// nothing.
thread_local eng::Ref<C_CoinExplotion> C_CoinExplotion::Instance;

eng::Vec3 screenPositionOf(const eng::Object& o) {
  eng::Vec2 c = eng::screenCenterOf(o);
  return {c.x, c.y, 0};
}

// For a rect this is the offset from the parent's centre only once setFlightOffset has centred the
// anchors.
eng::Vec3 flightOffsetOf(const eng::Object& o) {
  if (auto* rt = o.getComponent<eng::RectTransform>())
    return {rt->anchoredPosition.x, rt->anchoredPosition.y, 0};
  return o.localPosition;
}

void setFlightOffset(eng::Object& o, eng::Vec3 offset) {
  if (auto* rt = o.getComponent<eng::RectTransform>()) {
    // Anchored at the parent's centre, the anchored position is the offset from that centre.
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    rt->anchoredPosition = {offset.x, offset.y};
    return;
  }
  o.localPosition = offset;
}

// Needs the object already parented, since without a parent the screen point comes back unchanged.
// With a parent centred at (200, 100) and a unit of 2, screen point (260, 140) gives (30, 20). A
// zero unit counts as 1 to avoid dividing by zero.
eng::Vec3 offsetForScreen(const eng::Object& o, eng::Vec3 screen) {
  if (!o.parent()) return screen;
  // In the parent's own units: a parent shown scaled (a fitted card or bar) scales the offset.
  const eng::ScreenBox parent = eng::screenBoxOf(*o.parent());
  const eng::Vec2 c{parent.rect.x + parent.rect.width / 2, parent.rect.y + parent.rect.height / 2};
  const float ux = parent.unit.x != 0 ? parent.unit.x : 1,
              uy = parent.unit.y != 0 ? parent.unit.y : 1;
  return {(screen.x - c.x) / ux, (screen.y - c.y) / uy, screen.z};
}

// Rects tween a progress value from 0 to 1 and interpolate the offset from it. At 1 the exact
// target is written instead of the interpolation, which Finalde's comparison relies on.
eng::Tween tweenFlightOffset(eng::Object& o, eng::Vec3 to, float seconds) {
  if (!o.getComponent<eng::RectTransform>()) return o.world().tweenLocalMove(&o, to, seconds);
  eng::Ref<eng::Object> ref(&o);
  auto from = std::make_shared<eng::Vec3>(flightOffsetOf(o));
  return o.world().tweenFloat(
      &o,
      [ref, from] {
        // The flight starts from wherever the picture is when the tween begins.
        if (ref) *from = flightOffsetOf(*ref);
        return 0.0f;
      },
      [ref, from, to](float t) {
        if (ref) setFlightOffset(*ref, t >= 1 ? to : eng::lerp(*from, to, t));
      },
      1.0f, seconds);
}

void C_CoinExplotion::awake() {
  Instance = this;
}

void C_CoinExplotion::start() {
  cam = world().mainCamera();
}

void C_CoinExplotion::PlayReward(eng::Object* from, eng::Object* to) {
  if (!from || !to) return;
  startRoutine(ParaEffect(from, to));
}

eng::Routine C_CoinExplotion::ParaEffect(eng::Object* button, eng::Object* endPos) {
  end = endPos;
  eng::Ref<eng::Object> origin(button);
  eng::Random* random = world().services().random;
  for (int i = 0; i < count; ++i) {
    if (!origin || !coinSprite.build) break;
    // With 8 coins, coin 2 gets a quarter turn: sine 1, cosine 0, so it lands radius pixels along
    // x, plus up to 25 of jitter per axis.
    const float angle =
        2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(count);
    const eng::Vec3 p = screenPositionOf(*origin);
    const float u = random->range(-25.0f, 25.0f);
    const float v = random->range(-25.0f, 25.0f);
    const eng::Vec3 target{p.x + std::sin(angle) * radius + u, p.y + std::cos(angle) * radius + v,
                           p.z};
    eng::Object* coin = world().instantiate(coinSprite, eng::Vec3{}, eng::Vec3{});
    coin->setParent(origin.get(), false);
    coin->localEuler = {};
    setFlightOffset(*coin, offsetForScreen(*coin, p));
    coList.emplace_back(coin);
    tweenFlightOffset(*coin, offsetForScreen(*coin, target), 0.3f).setEase(eng::Ease::Linear);
  }
  // Outlasts the 0.3 second scatter, so the two tweens of a coin don't overlap.
  co_await eng::WaitSeconds{1};
  // Indexed because the routine suspends inside the loop, and coList may grow meanwhile.
  for (std::size_t k = 0; k < coList.size(); ++k) {
    eng::Object* coin = coList[k].get();
    if (coin && end) {
      eng::Ref<C_CoinExplotion> self(this);
      tweenFlightOffset(*coin, offsetForScreen(*coin, screenPositionOf(*end)), 1)
          .setEase(eng::Ease::Linear)
          .onComplete([self] {
            if (self) self->Finalde();
          });
    }
    co_await eng::WaitSeconds{0.05};
  }
  // With the 0.05 second pause after the last launch, this outlasts that coin's one second flight
  // before the final sweep.
  co_await eng::WaitSeconds{1};
  Finalde();
}

// Runs once per arrival, so coins still in flight are left alone and hidden ones skipped.
void C_CoinExplotion::Finalde() {
  if (!end) return;
  const eng::Vec3 target = screenPositionOf(*end);
  for (auto& ref : coList) {
    eng::Object* coin = ref.get();
    if (!coin || !coin->activeSelf()) continue;
    // Compared in the coin's own frame, where a finished flight lands exactly.
    if (eng::approxEqual(flightOffsetOf(*coin), offsetForScreen(*coin, target)))
      coin->setActive(false);
  }
}

void C_CoinExplotion::FlyToCanvas(const eng::Prefab& picture, eng::Vec3 wordPos,
                                  eng::Object* target, float seconds, eng::Ease ease) {
  if (!picture.build || !target || !cam) return;
  eng::Object* copy = world().instantiate(picture, eng::Vec3{}, eng::Vec3{});
  copy->setParent(target, false);
  eng::Vec3 screen = cam->worldToScreenPoint(wordPos);
  // Drops the z the camera returned, since offsetForScreen would pass it on into the offset.
  screen.z = 0;
  setFlightOffset(*copy, offsetForScreen(*copy, screen));
  copy->setActive(true);
  eng::Ref<eng::Object> flown(copy);
  tweenFlightOffset(*copy, offsetForScreen(*copy, screenPositionOf(*target)), seconds)
      .setEase(ease)
      .onComplete([flown] {
        if (eng::Object* o = flown.get()) o->world().destroy(o);
      });
}

void C_CoinExplotion::AddElmasEffectWordToCanvas(eng::Vec3 wordPos) {
  FlyToCanvas(coinSprite, wordPos, wordElmasParent.get(), 1, eng::Ease::OutQuad);
}

void C_CoinExplotion::AddUIObject(eng::Vec3 wordPos, eng::Object* uiPosition, float _time) {
  FlyToCanvas(donatObject, wordPos, uiPosition, _time, eng::Ease::Linear);
}

}  // namespace mf
