// The safe-area fitter: anchors the panel to the safe area at start and again after a turn of
// the device or a change of the safe area.
#include "flow/safe_area_script.h"

namespace mf {

void SafeAreaScript::start() {
  panelSafeArea = object().getComponent<eng::RectTransform>();
  const eng::IDevice* d = world().services().device;
  currentOrientation = d->orientation();
  currentSafeArea = d->safeArea();
  ApplySafeArea();
}

void SafeAreaScript::update() {
  eng::IDevice* d = world().services().device;
  // Compared with what the scene started with, so a changed screen keeps re-applying.
  if (d->orientation() != currentOrientation || !(d->safeArea() == currentSafeArea))
    ApplySafeArea();
}

void SafeAreaScript::ApplySafeArea() {
  eng::RectTransform* panel = panelSafeArea.get();
  eng::IDevice* d = world().services().device;
  if (!panel || !canvas) return;
  const eng::Rect s = d->safeArea();
  const eng::Rect c = canvas->pixelRect();
  if (c.width <= 0 || c.height <= 0) return;  // a canvas without pixels has nothing to fit
  panel->anchorMin = {s.x / c.width, s.y / c.height};
  panel->anchorMax = {(s.x + s.width) / c.width, (s.y + s.height) / c.height};
}

}  // namespace mf
