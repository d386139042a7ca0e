// Sizes the banner strip from the device's screen and model when the component is made.
#include "flow/banner_ui.h"

namespace mf {

thread_local eng::Ref<BannerUI> BannerUI::instance;

void BannerUI::awake() {
  instance = this;
  eng::IDevice* d = world().services().device;
  const std::string model = d->modelName();
  if (model.starts_with("iPhone"))
    BannerOran = 10;
  else if (model.starts_with("iPad"))
    BannerOran = 13;
  else
    BannerOran = 10;
  height = d->screenHeight();
  witdh = d->screenWidth();
  bannerBackGround = object().getComponent<eng::Image>();
  SetBannerBacgkroundSize(bannerBackGround.get());
}

void BannerUI::SetBannerBacgkroundSize(eng::Image* bg) {
  eng::IDevice* d = world().services().device;
  if (!bg) return;
  auto* rect = bg->object().getComponent<eng::RectTransform>();
  if (!rect) return;
  const float w = static_cast<float>(d->screenWidth());
  const float h = static_cast<float>(d->screenHeight());
  rect->sizeDelta = {w, h / BannerOran};
  // Half a strip above a bottom-centre anchor: the strip covers the bottom of the screen.
  rect->anchoredPosition = {0, h / (2 * BannerOran)};
}

void BannerUI::CloseBannerUI() {
  object().setActive(false);
}

}  // namespace mf
