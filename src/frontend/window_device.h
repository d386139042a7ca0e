// The device service of the desktop window: a phone-shaped logical screen, settable by options.
#pragma once

#include <string>

#include "engine/services/device.h"

namespace fe {

// The screen the game lays itself out on. It is a fixed logical size in device pixels (by
// default 1080 x 1920, the same as the headless runner), not the window's size: the window
// shows that screen letterboxed at whatever scale fits, so the board and interface look and
// behave the same at any window size. Options change the size, model name and safe area to
// preview other devices (a tablet's 1536 x 2048, a notched phone's safe area).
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
  void setSafeArea(eng::Rect area) { safeArea_ = area; }

 private:
  int width_ = 1080;
  int height_ = 1920;
  std::string model_ = "Desktop";
  eng::Rect safeArea_{};
  bool keepAwake_ = false;
  int targetFrameRate_ = 60;
};

}  // namespace fe
