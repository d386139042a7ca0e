// Hand tap animation and the tutorial hand's closing, both driven by the game's own clock.
#include "scenes/tutorial_guide.h"

#include <cmath>

#include "board/grid_controller.h"
#include "flow/tutorial_manager.h"
#include "pieces/match.h"
#include "scenes/screen_layout.h"

namespace mf {

void HandTap::start() {
  if (auto* rt = object().getComponent<eng::RectTransform>()) base_ = rt->anchoredPosition;
}

void HandTap::update() {
  auto* rt = object().getComponent<eng::RectTransform>();
  if (!rt) return;
  // One tap a second: a quick press in the first third, then the hand lifts back.
  double phase = std::fmod(world().time(), 1.0);
  float press = phase < 0.3 ? static_cast<float>(std::sin(phase / 0.3 * 3.14159265)) : 0.0f;
  const float k = ScreenFit::instance ? ScreenFit::instance->scale() : 1;
  if (const eng::Camera* cam = following_ ? world().mainCamera() : nullptr) {
    const eng::Vec3 p = cam->worldToScreenPoint(target_);
    base_ = {p.x + offset_.x * k, p.y + offset_.y * k};
  }
  rt->anchoredPosition = {base_.x + 10 * press * k, base_.y - 16 * press * k};
  float s = k * (1 - 0.1f * press);
  object().localScale = {s, s, 1};
}

void TutorialCloser::update() {
  if (caption) caption->setActive(hand && hand->activeSelf());
  if (closed_) return;
  GridController* gc = GridController::instance.get();
  if (!gc) return;
  if (!taught_) {
    if (GridBox* cell = gc->cellAt(taughtCell)) taught_ = cell->activeMatch;
    if (!taught_) return;
  }
  Match* m = taught_.get();
  if (m && !m->rotating && !m->burn) return;
  closed_ = true;
  if (TutorialManager* t = TutorialManager::instance.get()) t->CloseHand();
}

}  // namespace mf
