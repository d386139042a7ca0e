// Orientation names and the headless device.
#include "engine/services/device.h"

namespace eng {

// Turns orientations into text and back through a single switch, so both directions share one
// spelling, and backs the simulated device, whose setters log each request, repeats included,
// before storing it.
const char* orientationName(Orientation o) {
  switch (o) {
    case Orientation::Portrait:
      return "portrait";
    case Orientation::PortraitUpsideDown:
      return "portraitUpsideDown";
    case Orientation::LandscapeLeft:
      return "landscapeLeft";
    case Orientation::LandscapeRight:
      return "landscapeRight";
  }
  // Reached only by a value outside the four enumerators, such as a cast integer.
  return "unknown";
}

bool parseOrientation(std::string_view name, Orientation& out) {
  for (Orientation o : {Orientation::Portrait, Orientation::PortraitUpsideDown,
                        Orientation::LandscapeLeft, Orientation::LandscapeRight}) {
    // An exact, case-sensitive match: "Portrait" is refused.
    if (name == orientationName(o)) {
      out = o;
      return true;
    }
  }
  return false;
}

Rect SimDevice::safeArea() const {
  // One empty side is enough: a 500 x 0 area on a 1080 x 1920 screen yields {0, 0, 1080, 1920}.
  if (safe.width <= 0.0f || safe.height <= 0.0f) {
    return {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
  }
  return safe;
}

void SimDevice::setKeepAwake(bool on) {
  keepAwakeCalls.push_back(on);
  keepAwake_ = on;
}

void SimDevice::setTargetFrameRate(int fps) {
  frameRateCalls.push_back(fps);
  targetFrameRate_ = fps;
}

}  // namespace eng
