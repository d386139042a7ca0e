// Interface parts that depend on the device and the level's extras: tutorial manager, safe
// area, banner strip, coin flight and advert manager.
#pragma once

#include "board/level_file.h"
#include "engine/world.h"

namespace mf {

void buildScreenParts(eng::World& w, const LevelFile& level, eng::Object* canvas,
                      eng::Object* safeArea);

}  // namespace mf
