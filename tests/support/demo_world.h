// A small hand-built scene for the renderer's tests: board, sticks, interface. Test support:
// it is not part of the shipped libraries.
#pragma once

#include "engine/world.h"

namespace fe {

struct DemoScene {
  eng::Object* camera = nullptr;
  eng::Object* horizontalStick = nullptr;  // Y angle 0: along the screen's x axis
  eng::Object* verticalStick = nullptr;    // Y angle 90: along the screen's y axis
  eng::Object* label = nullptr;            // a text
  eng::Object* icon = nullptr;             // an image
  eng::Object* button = nullptr;
  eng::Object* fire = nullptr;
  eng::MaterialPtr front, side;
};

// Fills the world with the camera (size 18.17, as the game's), a board of `rows` x 8 tiles,
// sticks in every cell but the ones left empty for tests, and an interface with a level
// label, goal icons, a toggle and a button. Colours are chosen to be easy to find in pixels.
DemoScene buildDemoScene(eng::World& world, int rows = 8, bool fullBoard = true);

// World position of cell (row, column) on the demo board (row 0 at the top).
eng::Vec3 demoCellPosition(int row, int col, int rows);

}  // namespace fe
