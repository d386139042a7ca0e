// The device: screen size, safe area, orientation, model name, keep-awake and frame rate.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class Orientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
// "portrait", "portraitUpsideDown", "landscapeLeft", "landscapeRight".
const char* orientationName(Orientation o);
// Reads one of those names; false (and `out` unchanged) for anything else.
bool parseOrientation(std::string_view name, Orientation& out);

// A rectangle in screen pixels from the bottom-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

class IDevice {
 public:
  virtual ~IDevice() = default;
  virtual int screenWidth() const = 0;
  virtual int screenHeight() const = 0;
  virtual Rect safeArea() const = 0;
  virtual Orientation orientation() const = 0;
  virtual std::string modelName() const = 0;
  virtual void setKeepAwake(bool on) = 0;
  virtual bool keepAwake() const = 0;
  virtual void setTargetFrameRate(int fps) = 0;
  virtual int targetFrameRate() const = 0;
};

// The headless device, and the test double: a phone-sized portrait screen whose fields a test
// or scenario sets directly; every keep-awake and frame-rate request recorded.
class SimDevice : public IDevice {
 public:
  int screenWidth() const override { return width; }
  int screenHeight() const override { return height; }
  // A safe area of zero size means the whole screen, so resizing the screen keeps it full.
  Rect safeArea() const override;
  Orientation orientation() const override { return orient; }
  std::string modelName() const override { return model; }
  void setKeepAwake(bool on) override;
  bool keepAwake() const override { return keepAwake_; }
  void setTargetFrameRate(int fps) override;
  int targetFrameRate() const override { return targetFrameRate_; }

  int width = 1080;
  int height = 1920;
  Rect safe{};
  Orientation orient = Orientation::Portrait;
  std::string model = "Pixel 7";

  std::vector<bool> keepAwakeCalls;
  std::vector<int> frameRateCalls;

 private:
  bool keepAwake_ = false;
  int targetFrameRate_ = -1;  // -1: the platform's default rate
};

}  // namespace eng
