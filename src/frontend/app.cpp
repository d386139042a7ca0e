// The frame loop: fixed 1/60 s steps paid from real time, pausing on focus loss, and the
// scripted --frames run with its screenshot.
#include "frontend/app.h"

#include <SDL2/SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include "frontend/web/web_page.h"
#endif

namespace fe {

App::App(AppOptions options) : options_(std::move(options)) {
  device_.setModelName(options_.deviceModel);
  if (options_.deviceFollowsWindow) {
    // Until the window is open, the size asked of it.
    device_.setScreenSize(options_.window.width, options_.window.height);
  } else {
    device_.setScreenSize(options_.deviceWidth, options_.deviceHeight);
    if (options_.safeArea) device_.setSafeArea(*options_.safeArea);
  }
  haptics_ = std::make_unique<SdlHaptics>();
  audio_ = std::make_unique<SdlAudio>();
}

App::~App() {
  if (fence_ && platform_) platform_->gl().glDeleteSync(fence_);
  renderer_.reset();
  platform_.reset();
}

bool App::open(std::string& error) {
  if (platform_ && renderer_) return true;
  platform_ = Platform::open(options_.window, error);
  if (!platform_) {
    error_ = error;
    return false;
  }
  // Vsync helps where it exists; the loop keeps its own 60 fps cap either way.
  SDL_GL_SetSwapInterval(options_.fixedStep() ? 0 : 1);
  RendererOptions ro;
  ro.fontPath = options_.fontPath;
  std::string rerr;
  renderer_ = SceneRenderer::create(platform_->gl(), ro, rerr);
  if (!renderer_) {
    error = "matchfire: renderer: " + rerr;
    error_ = error;
    platform_.reset();
    return false;
  }
  return true;
}

void App::limitFramesInFlight() {
  Gl& gl = platform_->gl();
  if (fence_) {
    constexpr GLuint64 kSecond = 1000000000;  // a driver that never signals cannot hang us
    gl.glClientWaitSync(fence_, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond);
    gl.glDeleteSync(fence_);
  }
  fence_ = gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void App::syncWindow() {
  int ww = 0, wh = 0;
  platform_->windowSize(ww, wh);
  if (options_.deviceFollowsWindow) {
    int dw = 0, dh = 0;
    platform_->drawableSize(dw, dh);
    if (dw > 0 && dh > 0 && ww > 0 && wh > 0 &&
        (dw != device_.screenWidth() || dh != device_.screenHeight() || !followed_)) {
      followed_ = true;
      device_.setScreenSize(dw, dh);
      if (const auto& a = options_.safeArea) {
        // Insets from the edges of the window the options describe, in drawing pixels.
        const float kx = static_cast<float>(dw) / static_cast<float>(ww);
        const float ky = static_cast<float>(dh) / static_cast<float>(wh);
        const auto ow = static_cast<float>(options_.window.width);
        const auto oh = static_cast<float>(options_.window.height);
        device_.setSafeInsets((oh - a->y - a->height) * ky, (ow - a->x - a->width) * kx, a->y * ky,
                              a->x * kx);
      }
      redraw_ = true;
      if (onScreenResized) onScreenResized();
    }
  }
  input_.setWindow(ww, wh, device_.screenWidth(), device_.screenHeight());
}

bool App::render(const eng::World& world, bool force) {
  if (!renderer_) return false;
  platform_->makeCurrent();
  int dw = 0, dh = 0;
  platform_->drawableSize(dw, dh);
  if (!renderer_->prepare(world, dw, dh) && !force) return false;
  renderer_->submit();
  return true;
}

void App::drawFrame(const eng::World& world) {
  render(world, true);
}

bool App::present(const eng::World& world) {
  if (!render(world, redraw_)) return false;
  redraw_ = false;
  platform_->swap();
#ifndef __EMSCRIPTEN__
  // The browser paces the frames itself, and WebGL cannot wait on a fence.
  limitFramesInFlight();
#endif
  return true;
}

PixelImage App::readPixels() {
  if (!platform_) return {};
  platform_->makeCurrent();
  int dw = 0, dh = 0;
  platform_->drawableSize(dw, dh);
  return readFramebuffer(platform_->gl(), dw, dh);
}

bool App::saveScreenshot(const std::string& path) {
  std::string err;
  PixelImage image = readPixels();
  simulateVision(image, options_.vision);
  if (!savePng(image, path, err)) {
    error_ = "matchfire: screenshot: " + err;
    return false;
  }
  return true;
}

double App::seconds() const {
  static const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  return static_cast<double>(SDL_GetPerformanceCounter()) / freq;
}

bool App::pollEvents(eng::World& world) {
  const bool fixed = options_.fixedStep();
  bool quit = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                      e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
      redraw_ = true;  // the shown picture was damaged or no longer fits
    WindowSignal s = input_.handle(e, world);
#ifdef __EMSCRIPTEN__
    // In a page, focus comes and goes with every click beside it: only a hidden tab pauses.
    // And a page is never closed from inside it.
    if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                      e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED))
      s = WindowSignal::None;
    if (s == WindowSignal::Quit) s = WindowSignal::None;
#endif
    if (s == WindowSignal::Quit) quit = true;
    // A scripted run ignores focus: it runs offscreen and nobody is looking at it.
    if (fixed) continue;
    if (s == WindowSignal::Pause && !paused_) {
      paused_ = true;
      if (onPause) onPause();
    } else if (s == WindowSignal::Resume && paused_ && !quitScreen_) {
      resume();
    }
  }
  return !quit;
}

void App::resume() {
  paused_ = false;
  clock_.reset();  // the time away is not game time
  last_ = deadline_ = seconds();
  redraw_ = true;
}

void App::step(eng::World& world) {
  int clicks = input_.buttonClicks();
  input_.apply(world.input());
  if (input_.buttonClicks() != clicks) audio_->play(eng::SoundEffect::Button);
  if (beforeStep) beforeStep(world, frames_ + 1);
  world.step(FrameClock::kStep);
  world.input().endFrame();
  ++frames_;
}

bool App::frame(eng::World& world) {
  if (over_) return false;
  if (!renderer_) {
    std::string err;
    if (!open(err)) {
      code_ = 1;
      over_ = true;
      return false;
    }
  }
  const bool fixed = options_.fixedStep();
  if (!started_) {
    started_ = true;
    last_ = deadline_ = seconds();
  }
  syncWindow();
  if (!pollEvents(world)) {
    over_ = true;
    return false;
  }
#ifdef __EMSCRIPTEN__
  if (quitScreen_ && !web::quitScreenShown()) {  // back from the quit screen: on where it was
    quitScreen_ = false;
    resume();
  }
#endif
  if (paused_) return true;
  double now = seconds();
  int steps = fixed ? 1 : clock_.advance(now - last_);
  last_ = now;
  // Input stays with the mapper until a step takes it, so a press between two steps is seen
  // by the next one, and only by that one.
  for (int i = 0; i < steps; ++i) step(world);
  if (world.quitRequested()) {  // the pause panel's quit: the same way out as closing the window
#ifdef __EMSCRIPTEN__
    // A page has no process to end, and a stopped loop would leave it frozen: the game saves,
    // the page shows its quit screen (the player closes the tab there, or comes back), and
    // nothing runs behind it.
    world.clearQuitRequest();
    if (!paused_ && onPause) onPause();
    paused_ = quitScreen_ = true;
    web::showQuitScreen();
    return true;
#else
    over_ = true;
    return false;
#endif
  }
  // Without a step the world is as it was drawn last time: the shown frame stands.
  if (steps == 0 && !redraw_) return true;
  if (!fixed || frames_ < options_.frames) {
    present(world);
    return true;
  }
  // The last frame of a --frames run is drawn whatever the one before showed: the screenshot
  // reads it back.
  drawFrame(world);
  if (!options_.screenshot.empty() && !saveScreenshot(options_.screenshot)) code_ = 1;
  over_ = true;
  return false;
}

void App::waitForNextFrame() {
  if (options_.fixedStep()) return;
  if (paused_) {
    SDL_WaitEventTimeout(nullptr, 100);
    return;
  }
  deadline_ += FrameClock::kStep;
  double t = seconds();
  if (t < deadline_)
    SDL_Delay(static_cast<Uint32>((deadline_ - t) * 1000.0));
  else if (t - deadline_ > 2 * FrameClock::kStep)
    deadline_ = t;  // far behind: start counting again instead of racing to catch up
}

int App::finish() {
  if (!finished_) {
    finished_ = true;
    if (onQuit) onQuit();
  }
  return code_;
}

int App::run(eng::World& world) {
  while (frame(world)) waitForNextFrame();
  return finish();
}

#ifdef __EMSCRIPTEN__
void App::runInBrowser(eng::World& world) {
  browserWorld_ = &world;
  // Simulating an endless loop leaves the caller without unwinding its stack, so what main
  // holds (the world, the services) stays alive for the frames.
  emscripten_set_main_loop_arg(
      [](void* self) {
        App& app = *static_cast<App*>(self);
        const std::int64_t before = app.frames_;
        app.frame(*app.browserWorld_);
        // For the page's own timing: when the first frame was drawn, in page time.
        if (before == 0 && app.frames_ > 0) EM_ASM(Module['firstFrameMs'] = performance.now(););
      },
      this, 0, true);
}
#endif

}  // namespace fe
