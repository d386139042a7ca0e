// SDL start-up, display detection and GL context creation with the ES fallback.
#include "frontend/platform.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

namespace fe {

// Starts SDL video, opens a window with an OpenGL context and tears both down again.
// Platform::open() tries a desktop 3.3 core context and then ES 3.0, loads the GL functions, and
// returns null with a message in error when it can't finish. Once the Platform object exists its
// destructor does the cleaning up; before that, open() has to undo the start-up itself.
const char* const kNoDisplayMessage =
    "matchfire: no display found (set DISPLAY, or run with xvfb-run or SDL_VIDEODRIVER=offscreen)";

namespace {

bool offscreenRequested() {
  const char* d = std::getenv("SDL_VIDEODRIVER");
  return d && std::strcmp(d, "offscreen") == 0;
}

// Must run before the window is created, since SDL chooses the window's pixel format from these
// values. The reset clears what the previous attempt set.
void setContextAttributes(bool es) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

}  // namespace

std::unique_ptr<Platform> Platform::open(const WindowOptions& options, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = kNoDisplayMessage;
    return nullptr;
  }
  // With no display SDL quietly falls back to drawing offscreen; a player would see nothing.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (options.requireDisplay && driver && std::strcmp(driver, "offscreen") == 0 &&
      !offscreenRequested()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    error = kNoDisplayMessage;
    return nullptr;
  }
  std::unique_ptr<Platform> p(new Platform());
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  int w = options.width > 0 ? options.width : 540, h = options.height > 0 ? options.height : 960;
  // MATCHFIRE_GLES=1 skips the desktop context, to try the ES path on a desktop.
  const char* forceEs = std::getenv("MATCHFIRE_GLES");
  // Unset, empty and 0 leave the desktop attempt in; any other value skips it.
  bool onlyEs = forceEs && *forceEs && std::strcmp(forceEs, "0") != 0;
  for (bool es : {false, true}) {
    if (onlyEs && !es) continue;
    setContextAttributes(es);
    p->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!p->window_) {
      error = std::string("matchfire: cannot open a window (") + SDL_GetError() + ")";
      if (SDL_GetNumVideoDisplays() < 1) error = kNoDisplayMessage;
      return nullptr;  // the destructor shuts video down again
    }
    p->context_ = SDL_GL_CreateContext(p->window_);
    if (p->context_) {
      p->gl_.es = es;
      break;
    }
    error =
        std::string("matchfire: no OpenGL 3.3 or OpenGL ES 3.0 context (") + SDL_GetError() + ")";
    // The window was made for the failed attempt's attributes, so the next attempt needs a new
    // one. Clearing the pointer keeps the destructor from destroying it a second time after the
    // last attempt.
    SDL_DestroyWindow(p->window_);
    p->window_ = nullptr;
  }
  if (!p->context_) return nullptr;
  std::string loadError;
  if (!p->gl_.load(loadError)) {
    error = "matchfire: " + loadError;
    return nullptr;
  }
  const char* version = reinterpret_cast<const char*>(p->gl_.glGetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(p->gl_.glGetString(GL_RENDERER));
  p->description_ = std::string(version ? version : "?") + " | " + (renderer ? renderer : "?");
  // A failed desktop attempt may have left its message here although ES then worked.
  error.clear();
  return p;
}

Platform::~Platform() {
  // The context goes before its window, and video shuts down last; either pointer may be null
  // after a failed open().
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Real pixels, as a GL viewport needs; on a high-DPI display this can be larger than windowSize(),
// which is in the window system's units.
void Platform::drawableSize(int& w, int& h) const {
  SDL_GL_GetDrawableSize(window_, &w, &h);
}
void Platform::windowSize(int& w, int& h) const {
  SDL_GetWindowSize(window_, &w, &h);
}
void Platform::swap() {
  SDL_GL_SwapWindow(window_);
}
void Platform::makeCurrent() {
  if (SDL_GL_GetCurrentContext() != context_)
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}
const char* Platform::videoDriver() const {
  return SDL_GetCurrentVideoDriver();
}

}  // namespace fe
