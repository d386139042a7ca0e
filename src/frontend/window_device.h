// The device service of the desktop window: a phone-shaped logical screen, settable by options.
#pragma once

#include <string>

#include "engine/services/device.h"

namespace fe {

// The screen the game lays itself out on. By default it is the window's drawing surface, at
// whatever size and shape the window has (the layout follows it), with a safe area kept as
// insets from its edges. Asked for a device size (a tablet's 1536 x 2048), it is that fixed
// logical screen instead, shown letterboxed at whatever scale fits the window, with a safe
// area as a fixed rectangle.
class WindowDevice : public eng::IDevice {
 public:
  WindowDevice() = default;
  WindowDevice(int width, int height, std::string model);

  int screenWidth() const override { return width_; }
  int screenHeight() const override { return height_; }
  eng::Rect safeArea() const override;
  eng::Orientation orientation() const override;
  std::string modelName() const override { return model_; }
  void setKeepAwake(bool on) override;
  bool keepAwake() const override { return keepAwake_; }
  void setTargetFrameRate(int fps) override { targetFrameRate_ = fps; }
  int targetFrameRate() const override { return targetFrameRate_; }

  void setScreenSize(int width, int height);
  void setModelName(std::string model) { model_ = std::move(model); }
  // A safe area of zero size means the whole screen.
  void setSafeArea(eng::Rect area) {
    safeArea_ = area;
    inset_ = false;
  }
  // The safe area as insets from the screen's edges (pixels), kept when the screen is resized.
  void setSafeInsets(float top, float right, float bottom, float left) {
    insets_ = {left, bottom, right, top};
    inset_ = true;
  }

 private:
  int width_ = 1080;
  int height_ = 1920;
  std::string model_ = "Desktop";
  eng::Rect safeArea_{};
  eng::Rect insets_{};  // left, bottom, right, top
  bool inset_ = false;
  bool keepAwake_ = false;
  int targetFrameRate_ = 60;
};

}  // namespace fe
