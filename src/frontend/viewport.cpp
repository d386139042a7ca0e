// Letterbox arithmetic shared by the renderer (drawable pixels) and the input (window units).
#include "frontend/viewport.h"

#include <cmath>

namespace fe {

// Fits the device's aspect ratio, centred, inside an outer area, and converts points between
// window and device through that same rectangle. Both conversions flip y, since window y runs down
// and device y runs up.
Letterbox fitAspect(int outerWidth, int outerHeight, int deviceWidth, int deviceHeight) {
  if (outerWidth <= 0 || outerHeight <= 0 || deviceWidth <= 0 || deviceHeight <= 0) return {};
  double aspect = static_cast<double>(deviceWidth) / deviceHeight;
  int w = outerWidth, h = static_cast<int>(std::lround(outerWidth / aspect));
  // Full width is tried first. A square device in 1000 x 500 would need height 1000, so height
  // becomes 500, width 500 and x 250.
  if (h > outerHeight) {
    h = outerHeight;
    w = static_cast<int>(std::lround(outerHeight * aspect));
  }
  return {(outerWidth - w) / 2, (outerHeight - h) / 2, w, h};
}

// Points over the bars are not clamped: they come out below 0 or past the device size. With a 400
// x 400 device in that window, (500, 125) becomes (200, 300).
eng::Vec2 windowToDevice(float wx, float wy, int windowWidth, int windowHeight, int deviceWidth,
                         int deviceHeight) {
  Letterbox lb = fitAspect(windowWidth, windowHeight, deviceWidth, deviceHeight);
  if (lb.width <= 0 || lb.height <= 0) return {-1, -1};
  float fromBottom = static_cast<float>(windowHeight) - wy;
  float x = (wx - static_cast<float>(lb.x)) / static_cast<float>(lb.width) * deviceWidth;
  float y = (fromBottom - static_cast<float>(lb.y)) / static_cast<float>(lb.height) * deviceHeight;
  return {x, y};
}

eng::Vec2 deviceToWindow(eng::Vec2 d, int windowWidth, int windowHeight, int deviceWidth,
                         int deviceHeight) {
  Letterbox lb = fitAspect(windowWidth, windowHeight, deviceWidth, deviceHeight);
  if (lb.width <= 0 || lb.height <= 0) return {-1, -1};
  float x = static_cast<float>(lb.x) + d.x / deviceWidth * static_cast<float>(lb.width);
  float fromBottom = static_cast<float>(lb.y) + d.y / deviceHeight * static_cast<float>(lb.height);
  return {x, static_cast<float>(windowHeight) - fromBottom};
}

}  // namespace fe
