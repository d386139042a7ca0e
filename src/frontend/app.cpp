// The frame loop with real time (clamped), pausing on focus loss, and the fixed-step capture.
#include "frontend/app.h"

#include <SDL2/SDL.h>

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace fe {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kMaxStep = 1.0 / 15.0;  // a stall never lets the game jump further than this

}  // namespace

App::App(AppOptions options) : options_(std::move(options)) {
  device_.setScreenSize(options_.deviceWidth, options_.deviceHeight);
  device_.setModelName(options_.deviceModel);
  if (options_.safeArea) device_.setSafeArea(*options_.safeArea);
  haptics_ = std::make_unique<SdlHaptics>();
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
  input_.setWindow(ww, wh, device_.screenWidth(), device_.screenHeight());
}

void App::drawFrame(const eng::World& world) {
  if (!renderer_) return;
  platform_->makeCurrent();
  int dw = 0, dh = 0;
  platform_->drawableSize(dw, dh);
  renderer_->draw(world, dw, dh);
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
  if (!savePng(readPixels(), path, err)) {
    error_ = "matchfire: screenshot: " + err;
    return false;
  }
  return true;
}

int App::run(eng::World& world) {
  std::string err;
  if (!open(err)) return 1;
  const bool fixed = options_.fixedStep();
  const Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  double deadline = static_cast<double>(last) / freq;
  bool paused = false, quit = false;
  int code = 0;
  while (!quit) {
    syncWindow();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      WindowSignal s = input_.handle(e, world);
      if (s == WindowSignal::Quit) quit = true;
      // A scripted run ignores focus: it runs offscreen and nobody is looking at it.
      if (fixed) continue;
      if (s == WindowSignal::Pause && !paused) {
        paused = true;
        if (onPause) onPause();
      } else if (s == WindowSignal::Resume && paused) {
        paused = false;
        last = SDL_GetPerformanceCounter();  // the time away is not game time
        deadline = static_cast<double>(last) / freq;
      }
    }
    if (quit) break;
    if (paused) {
      SDL_WaitEventTimeout(nullptr, 100);
      continue;
    }
    Uint64 now = SDL_GetPerformanceCounter();
    double dt = fixed ? kFrame : std::clamp(static_cast<double>(now - last) / freq, 0.0, kMaxStep);
    last = now;
    input_.apply(world.input());
    if (beforeStep) beforeStep(world, frames_ + 1);
    world.step(dt);
    world.input().endFrame();
    ++frames_;
    drawFrame(world);
    if (fixed && frames_ >= options_.frames) {
      if (!options_.screenshot.empty() && !saveScreenshot(options_.screenshot)) code = 1;
      break;
    }
    platform_->swap();
    limitFramesInFlight();
    if (!fixed) {
      // The cap: software GL may not wait for vsync, so wait for the next frame's slot here.
      deadline += kFrame;
      double t = static_cast<double>(SDL_GetPerformanceCounter()) / freq;
      if (t < deadline)
        SDL_Delay(static_cast<Uint32>((deadline - t) * 1000.0));
      else if (t - deadline > 2 * kFrame)
        deadline = t;  // far behind: start counting again instead of racing to catch up
    }
  }
  if (onQuit) onQuit();
  return code;
}

#ifdef __EMSCRIPTEN__
void App::runInBrowser(eng::World& world) {
  browserWorld_ = &world;
  browserLast_ = emscripten_get_now();
  // Frames come from requestAnimationFrame: the browser paces them, so no cap and no fence.
  // Simulating an endless loop leaves the caller without unwinding its stack, so what main
  // holds (the world, the services) stays alive for the frames.
  emscripten_set_main_loop_arg([](void* app) { static_cast<App*>(app)->browserFrame(); }, this, 0,
                               true);
}

void App::browserFrame() {
  eng::World& world = *browserWorld_;
  syncWindow();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // A page cannot be closed from inside, and focus comes and goes with every click beside the
    // page; only a hidden tab (another app, the home screen) pauses the game.
    input_.handle(e, world);
    if (e.type != SDL_WINDOWEVENT) continue;
    if (e.window.event == SDL_WINDOWEVENT_HIDDEN && !browserPaused_) {
      browserPaused_ = true;
      if (onPause) onPause();
    } else if (e.window.event == SDL_WINDOWEVENT_SHOWN && browserPaused_) {
      browserPaused_ = false;
      browserLast_ = emscripten_get_now();  // the time away is not game time
    }
  }
  if (browserPaused_) return;
  // Fixed 1/60 s steps, as many as the time since the last animation frame holds: a 120 Hz
  // display steps every other frame, a stall catches up by a few steps at most. The slack lets
  // a 60 Hz display whose frames come a little early still step once per frame.
  constexpr double kSlack = 0.002;
  const double now = emscripten_get_now();
  browserAhead_ += std::clamp((now - browserLast_) / 1000.0, 0.0, kMaxStep);
  browserLast_ = now;
  bool stepped = false;
  while (browserAhead_ >= kFrame - kSlack) {
    browserAhead_ -= kFrame;
    input_.apply(world.input());
    if (beforeStep) beforeStep(world, frames_ + 1);
    world.step(kFrame);
    world.input().endFrame();
    ++frames_;
    stepped = true;
  }
  if (!stepped) return;
  drawFrame(world);
  if (!browserDrawn_) {
    browserDrawn_ = true;
    // For the page's own timing: when the first frame was drawn, in page time.
    EM_ASM(Module['firstFrameMs'] = performance.now(););
  }
}
#endif

}  // namespace fe
