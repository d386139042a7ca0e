// Interface feedback: reads the game's labels and widgets each frame and draws them kindly.
#include "scenes/hud_feedback.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "board/goal_object.h"
#include "flow/ui_manager.h"

namespace mf {

namespace {
float amountOf(const eng::Text& t) {
  return std::strtof(t.text.c_str(), nullptr);
}
}  // namespace

void HudFeedback::start() {
  for (Shown* s : {&gain}) {
    if (s->source) s->source->enabled = false;
  }
  for (Shown& s : money)
    if (s.source) s.source->enabled = false;
}

void HudFeedback::update() {
  updateGoals();
  if (moveCount) {
    const int left = std::atoi(moveCount->text.c_str());
    moveCount->color = left <= warnAtMoves ? moveWarning : moveInk;
  }
  if (gain.source && gain.display)
    gain.display->text = gain.source->text.empty() ? "" : "+" + gain.source->text;
  updateMoney();
}

void HudFeedback::updateGoals() {
  // The mission shows as many widgets as it has goals; those shown sit centred in the strip.
  int shown = 0;
  for (const Goal& g : goals)
    if (g.goal && g.goal->object().activeSelf()) ++shown;
  int i = 0;
  for (const Goal& g : goals) {
    GoalObject* goal = g.goal.get();
    if (!goal || !goal->object().activeSelf()) continue;
    if (auto* rt = goal->object().getComponent<eng::RectTransform>())
      rt->anchoredPosition.x =
          (static_cast<float>(i++) - static_cast<float>(shown - 1) / 2) * goalSlot;
    if (g.tick) g.tick->setActive(goal->isTrue);
    if (goal->goalText) goal->goalText->enabled = !goal->isTrue;
  }
}

void HudFeedback::updateMoney() {
  if (money.empty() || !money[0].source) return;
  const float target = amountOf(*money[0].source);
  const bool panel = winPanel && winPanel->activeInHierarchy();
  if (!moneyKnown_ || target < shownMoney_) {
    moneyKnown_ = true;
    shownMoney_ = countFrom_ = target;
  }
  if (panel && panelOpenedAt_ < 0) {
    panelOpenedAt_ = world().time();
    countFrom_ = shownMoney_;
  }
  if (target > shownMoney_ && panelOpenedAt_ >= 0) {
    // The reward's coins land one after another: the amount grows with them.
    const float t = static_cast<float>(world().time() - panelOpenedAt_);
    const float k = std::clamp((t - coinsLandFrom) / (coinsLandUntil - coinsLandFrom), 0.0f, 1.0f);
    shownMoney_ = countFrom_ + (target - countFrom_) * k;
    if (k >= 1) shownMoney_ = target;
  }
  const std::string text =
      UIManager::AmountText(static_cast<float>(static_cast<long long>(shownMoney_)));
  for (Shown& s : money)
    if (s.display) s.display->text = shownMoney_ >= target ? s.source->text : text;
}

}  // namespace mf
