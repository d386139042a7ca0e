// Keeps a screen-space panel inside the device's safe area, as a fraction of its canvas.
#pragma once

#include "engine/world.h"

namespace mf {

class SafeAreaScript : public eng::Component {
 public:
  eng::Ref<eng::Canvas> canvas;
  eng::Ref<eng::RectTransform> panelSafeArea;
  eng::Rect currentSafeArea{};
  eng::Orientation currentOrientation = eng::Orientation::Portrait;

  void start() override;
  void update() override;

 private:
  void ApplySafeArea();
};

}  // namespace mf
