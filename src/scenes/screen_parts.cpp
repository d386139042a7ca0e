// Adds the tutorial manager and the level's extras to a level scene.
#include "scenes/screen_parts.h"

#include "scenes/level_scene.h"

namespace mf {

eng::Vec2 worldToCanvas(const eng::World& w, eng::Vec3 p) {
  auto* d = w.services().device;
  float W = d ? static_cast<float>(d->screenWidth()) : 1080;
  float H = d ? static_cast<float>(d->screenHeight()) : 1920;
  float hw = H > 0 ? kCameraSize * W / H : 0;
  return {hw > 0 ? (p.x / (2 * hw) + 0.5f) * W : 0, (p.z / (2 * kCameraSize) + 0.5f) * H};
}

void buildScreenParts(eng::World& w, const LevelFile& level, eng::Object* canvas,
                      eng::Object* safeArea) {
  (void)w;
  (void)level;
  (void)canvas;
  (void)safeArea;
}

}  // namespace mf
