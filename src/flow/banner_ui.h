// The banner strip: a background as wide as the screen and a tenth (a thirteenth on a tablet)
// of its height, at the bottom of the screen.
#pragma once

#include "engine/world.h"

namespace mf {

class BannerUI : public eng::Component {
 public:
  int witdh = 0;
  int height = 0;
  eng::Ref<eng::Image> bannerBackGround;
  float BannerOran = 10;
  float BannerOranIpad = 13;  // not consulted
  static thread_local eng::Ref<BannerUI> instance;

  void awake() override;
  void SetBannerBacgkroundSize(eng::Image* bg);
  void CloseBannerUI();
};

}  // namespace mf
