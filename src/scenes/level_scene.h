// Builds a level scene from a level file: camera, cells, match template, managers, interface.
#pragma once

#include "board/columns.h"
#include "board/level_data.h"
#include "board/level_file.h"
#include "engine/world.h"

namespace mf {

// The cells' spacing is the board's (board/columns.h); the camera's size is the scene's.
constexpr float kCameraSize = 18.17f;

// The world position of cell g on a board of `rows` rows of eight (row 0 at the top).
eng::Vec3 cellPosition(int g, int rows);

// `build` is every level scene of the build (for the stars collected over the set).
void buildLevelScene(eng::World& world, const LevelFile& level, LevelDataSO* table,
                     const std::vector<LevelFile>& build = {});
// Scene 0 (service start-up) and scene 1 (boot).
void buildServiceScene(eng::World& world);
// `returnLevel` is the last level scene's: where a stored number one past the build goes.
void buildBootScene(eng::World& world, int returnLevel);

}  // namespace mf
