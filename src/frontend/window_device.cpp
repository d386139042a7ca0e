// Desktop device service: logical screen, safe area, orientation and the screen saver switch.
#include "frontend/window_device.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace fe {

WindowDevice::WindowDevice(int width, int height, std::string model) : model_(std::move(model)) {
  setScreenSize(width, height);
}

void WindowDevice::setScreenSize(int width, int height) {
  // A nonsense size keeps the previous one: the layout divides by both.
  if (width > 0 && height > 0) {
    width_ = width;
    height_ = height;
  }
}

eng::Rect WindowDevice::safeArea() const {
  if (inset_) {
    const auto w = static_cast<float>(width_), h = static_cast<float>(height_);
    const float l = std::clamp(insets_.x, 0.0f, w), b = std::clamp(insets_.y, 0.0f, h);
    const float r = std::clamp(w - insets_.width, l, w), t = std::clamp(h - insets_.height, b, h);
    // Insets that leave nothing of a small window: the whole screen rather than nothing.
    if (r - l < 1 || t - b < 1) return {0, 0, w, h};
    return {l, b, r - l, t - b};
  }
  if (safeArea_.width <= 0 || safeArea_.height <= 0)
    return {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
  return safeArea_;
}

eng::Orientation WindowDevice::orientation() const {
  return height_ >= width_ ? eng::Orientation::Portrait : eng::Orientation::LandscapeLeft;
}

void WindowDevice::setKeepAwake(bool on) {
  keepAwake_ = on;
  // Harmless before SDL's video is up: the call only flips a flag then.
  if (on)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

}  // namespace fe
