// The SDL window with its OpenGL context: 3.3 core, or OpenGL ES 3.0 when that is refused.
#pragma once

#include <memory>
#include <string>

#include "frontend/gl.h"

struct SDL_Window;

namespace fe {

struct WindowOptions {
  int width = 540;
  int height = 960;
  bool fullscreen = false;
  bool hidden = false;         // no window on screen (screenshots, tests)
  bool requireDisplay = true;  // SDL's offscreen fallback counts as "no display" unless asked for
  std::string title = "Matchfire";
};

// The one line printed when there is nowhere to draw.
extern const char* const kNoDisplayMessage;

class Platform {
 public:
  // Starts SDL video and opens the window; on failure returns null and a one-line error.
  static std::unique_ptr<Platform> open(const WindowOptions& options, std::string& error);
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  SDL_Window* window() const { return window_; }
  Gl& gl() { return gl_; }
  void drawableSize(int& w, int& h) const;
  void windowSize(int& w, int& h) const;
  void swap();
  // Makes this window's context the current one (a process may hold more than one window).
  void makeCurrent();
  const std::string& glDescription() const { return description_; }
  const char* videoDriver() const;

 private:
  Platform() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  Gl gl_;
  std::string description_;
};

}  // namespace fe
