// Letterboxing: the game's fixed aspect inside a window of any size, and the pointer mapping.
#pragma once

#include "engine/math.h"

namespace fe {

// A rectangle in window or drawable pixels, x from the left, y from the bottom.
struct Letterbox {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Letterbox&) const = default;
};

// The largest rectangle of the device's aspect centred in an outer area. Degenerate sizes give
// an empty box rather than a division by zero.
Letterbox fitAspect(int outerWidth, int outerHeight, int deviceWidth, int deviceHeight);

// A window point (top-left origin, window units) in device screen pixels (bottom-left origin).
// Points in the bars map outside [0, device size); callers decide what to do with them.
eng::Vec2 windowToDevice(float wx, float wy, int windowWidth, int windowHeight, int deviceWidth,
                         int deviceHeight);
// The other way: a device screen point (bottom-left origin) in window units (top-left origin).
eng::Vec2 deviceToWindow(eng::Vec2 device, int windowWidth, int windowHeight, int deviceWidth,
                         int deviceHeight);

}  // namespace fe
