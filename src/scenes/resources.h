// The game's resources by name: match, floor and hint materials and the interface sprites.
#pragma once

#include <string>

#include "engine/world.h"

namespace mf {

// Fills: materials "Front_<c>" and "Side_<c>" for every palette colour (each carrying colour
// number c), "one", "two" (cell
// floors) and "TempMat" (the hint tint); sprites for goals, panels, buttons and pictures.
void loadGameResources(eng::Resources& resources);

// The sprite of a name, made on the spot when the resources do not have it yet.
eng::SpritePtr spriteNamed(eng::Resources& resources, const std::string& name, int width = 64,
                           int height = 64, eng::Color tint = {1, 1, 1, 1});

}  // namespace mf
