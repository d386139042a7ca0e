// Interface parts that depend on the device and the level's extras: tutorial manager, safe
// area, banner strip, coin flight and advert manager; and world-to-canvas placement.
#pragma once

#include "board/level_file.h"
#include "engine/world.h"

namespace mf {

// The canvas point (device pixels from the bottom-left) of a world position, as the level
// camera (orthographic size kCameraSize, centred on the board) shows it.
eng::Vec2 worldToCanvas(const eng::World& w, eng::Vec3 world);

void buildScreenParts(eng::World& w, const LevelFile& level, eng::Object* canvas,
                      eng::Object* safeArea);

}  // namespace mf
