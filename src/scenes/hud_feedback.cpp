// Interface feedback: reads the game's labels and widgets each frame and draws them kindly.
#include "scenes/hud_feedback.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "board/goal_object.h"
#include "board/grid_box.h"
#include "board/grid_controller.h"
#include "flow/ui_manager.h"
#include "pieces/match.h"
#include "scenes/screen_layout.h"
#include "stalemate/stalemate.h"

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
  // The rocking body is picture only; an unseen world does without it.
  if (!world().unseen()) updateHintWiggle();
}

void HudFeedback::updateHintWiggle() {
  // The hint pulses the floors of a cell and of its same-coloured direct neighbours; the cell
  // itself is the one next to all the others. Its match's body (never its contact points)
  // rocks a few degrees so the player sees which match to turn.
  GridController* gc = GridController::instance.get();
  const Stalemate* hints = gc ? Stalemate::Find(*gc) : nullptr;
  std::vector<int> pulsing;
  if (hints)
    for (std::size_t n = 0; n < hints->gridBoxRend.size() && n < hints->matOrijinals.size(); ++n) {
      const eng::Renderer* floor = hints->gridBoxRend[n].get();
      const eng::MaterialPtr& rest = hints->matOrijinals[n];
      if (!floor || floor->materials.empty() || !floor->materials[0] || !rest) continue;
      const eng::Color a = floor->materials[0]->color, b = rest->color;
      if (std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.03f)
        pulsing.push_back(static_cast<int>(n));
    }
  auto nextTo = [](int a, int b) {
    return std::abs(a - b) == kBoardColumns ||
           (std::abs(a - b) == 1 && a / kBoardColumns == b / kBoardColumns);
  };
  eng::Object* body = nullptr;
  for (int g : pulsing) {
    if (!std::all_of(pulsing.begin(), pulsing.end(), [&](int o) { return o == g || nextTo(g, o); }))
      continue;
    GridBox* cell = gc->gridBoxList[static_cast<std::size_t>(g)].get();
    Match* m = cell ? cell->activeMatch.get() : nullptr;
    if (m && !m->rotating && !m->burn) body = m->matchObject.get();
    break;
  }
  if (wiggling_ && wiggling_.get() != body) wiggling_->localEuler = {0, 0, 0};
  wiggling_ = body;
  if (body) {
    const float a = 7 * static_cast<float>(std::sin(world().time() * 2 * 3.14159265 * 2.5));
    body->localEuler = {0, a, 0};
  }
}

void HudFeedback::updateGoals() {
  // The mission shows as many widgets as it has goals; those shown sit centred in the strip.
  int shown = 0;
  for (const Goal& g : goals)
    if (g.goal && g.goal->object().activeSelf()) ++shown;
  // The spacing follows the goal panel's width where the screen's layout sets it.
  const float slot =
      ScreenFit::instance ? ScreenFit::instance->layout().goalSlotFor(shown) : goalSlot;
  int i = 0;
  for (const Goal& g : goals) {
    GoalObject* goal = g.goal.get();
    if (!goal || !goal->object().activeSelf()) continue;
    if (auto* rt = goal->object().getComponent<eng::RectTransform>())
      rt->anchoredPosition.x = (static_cast<float>(i++) - static_cast<float>(shown - 1) / 2) * slot;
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
