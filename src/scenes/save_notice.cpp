// The notice that progress is not being saved.
#include "scenes/save_notice.h"

#include <algorithm>

#include "board/grid_controller.h"
#include "scenes/resources.h"

namespace mf {

namespace {
constexpr float kHeight = 56;  // canvas pixels (the canvas is the device screen)
constexpr float kMargin = 6;   // below the top of the safe area
constexpr float kFontSize = 28;
constexpr int kSortOrder = 1000;  // over every canvas of the scenes
}  // namespace

std::string SaveNotice::textFor(const std::string& problem) {
  return "Progress not saved: " + problem;
}

SaveNotice* SaveNotice::install(eng::World& w, std::function<std::string()> problem) {
  eng::Object* root = w.createObject("SaveNoticeCanvas");
  root->dontDestroyOnLoad = true;
  root->layer = kLayerUI;
  root->addComponent<eng::Canvas>()->sortOrder = kSortOrder;
  eng::Object* box = w.createObject("SaveNotice", root);
  box->layer = kLayerUI;
  auto* rt = box->addComponent<eng::RectTransform>();
  rt->anchorMin = rt->anchorMax = {0.5f, 1};
  rt->pivot = {0.5f, 1};
  rt->sizeDelta = {960, kHeight};
  auto* img = box->addComponent<eng::Image>();
  img->sprite = spriteNamed(w.resources(), "card");
  img->color = {0.55f, 0.12f, 0.1f, 0.92f};
  auto* label = box->addComponent<eng::Text>();
  label->fontSize = kFontSize;
  label->color = {1, 1, 1, 1};
  box->setActive(false);

  auto* notice = root->addComponent<SaveNotice>();
  notice->problem = std::move(problem);
  notice->box = box;
  notice->text = label;
  w.awakeNew();
  return notice;
}

void SaveNotice::refresh() {
  if (!box || !text) return;
  const std::string p = problem ? problem() : std::string();
  if (p.empty()) {
    if (box->activeSelf()) box->setActive(false);
    shown_.clear();
    return;
  }
  // Just below the top of the safe area, which may change with the orientation.
  const eng::IDevice* device = world().services().device;
  const eng::Rect safe = device->safeArea();
  const float top = static_cast<float>(device->screenHeight()) - (safe.y + safe.height);
  auto* rt = box->getComponent<eng::RectTransform>();
  rt->anchoredPosition = {safe.x + safe.width * 0.5f - device->screenWidth() * 0.5f,
                          -(top + kMargin)};
  rt->sizeDelta.x = std::min(960.0f, safe.width - 2 * kMargin);
  if (p != shown_) {
    shown_ = p;
    text->text = textFor(p);
  }
  if (!box->activeSelf()) box->setActive(true);
}

}  // namespace mf
