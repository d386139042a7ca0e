// The game window's frame loop: events to input, a world step, a drawn frame, 60 per second.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/world.h"
#include "frontend/app_options.h"
#include "frontend/frame_clock.h"
#include "frontend/input_mapper.h"
#include "frontend/platform.h"
#include "frontend/scene_renderer.h"
#include "frontend/screenshot.h"
#include "frontend/sdl_haptics.h"
#include "frontend/sound.h"
#include "frontend/window_device.h"

namespace fe {

// How the window is used:
//   fe::App app(options);                      // device and haptics exist from here on
//   eng::Services s{...}; s.device = &app.device(); s.haptics = &app.haptics();
//   eng::World world(s);  ...build / load the first scene...
//   std::string err; if (!app.open(err)) { print err; return 1; }
//   return app.run(world);
// A host that owns the loop itself (a browser's per-frame callback) calls frame() once per
// callback instead of run(), and finish() once frame() has returned false.
// The app never builds or changes the world beyond its input; it steps and draws it.
class App {
 public:
  explicit App(AppOptions options);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  WindowDevice& device() { return device_; }
  SdlHaptics& haptics() { return *haptics_; }
  SdlAudio& audio() { return *audio_; }
  const AppOptions& options() const { return options_; }

  // Called when the window loses focus or is minimised (stepping stops until it returns), and
  // once when the loop ends; the game saves its settings there.
  std::function<void()> onPause;
  std::function<void()> onQuit;
  // Called before every step with the world and the number of the frame about to run
  // (1-based); scripted runs put their taps into world.input() here.
  std::function<void(eng::World&, std::int64_t)> beforeStep;
  // Called when the device's screen has taken a new size from the window (the screen follows
  // the window unless the options fix a device size); a browser page reads its insets again.
  std::function<void()> onScreenResized;

  // Opens the window and the renderer; false with one printable line on failure.
  bool open(std::string& error);
  // Runs until quit (or, with --frames N, for N frames, writing the screenshot if asked).
  // Returns the exit code: 0, or 1 when the screenshot could not be written or the window could
  // not be opened (the message is in lastError()).
  int run(eng::World& world);
  // One pass of the loop: the events since the last pass, the fixed 1/60 s steps now due (one
  // per pass in a --frames run, none while paused), and, when a step ran and the picture
  // changed, a drawn and shown frame (the last frame of a --frames run is always drawn). False
  // once the loop is over: quit, or the last frame of a --frames run (whose
  // screenshot has then been written).
  bool frame(eng::World& world);
  // Ends the loop: calls onQuit (once) and returns run()'s exit code.
  int finish();
  // In a browser (WebAssembly builds only): frame() once per animation frame, called by the
  // browser. Never returns, and the caller's objects stay alive.
  void runInBrowser(eng::World& world);
  // True while focus is away; frame() does nothing then but read events.
  bool paused() const { return paused_; }

  // Draws the world once without stepping it (tests, previews).
  void drawFrame(const eng::World& world);
  // Draws the world and shows it (swap) unless its picture equals the frame drawn last, which
  // then stays on screen; returns whether it drew. The loop shows every stepped frame this way.
  bool present(const eng::World& world);
  PixelImage readPixels();
  bool saveScreenshot(const std::string& path);
  const std::string& lastError() const { return error_; }

  Platform* platform() { return platform_.get(); }
  SceneRenderer* renderer() { return renderer_.get(); }
  InputMapper& input() { return input_; }
  // Game steps run so far.
  std::int64_t framesRun() const { return frames_; }

 private:
  void syncWindow();
  // Prepares the frame and draws it when it changed or when forced; returns whether it drew.
  bool render(const eng::World& world, bool force);
  // Waits until the frame before the one just submitted has been drawn: at most one frame is
  // queued in the driver, so a slow rasteriser cannot pile up frames (and their memory).
  void limitFramesInFlight();
  // Reads the pending events; false when one of them ends the loop.
  bool pollEvents(eng::World& world);
  void step(eng::World& world);
  // Steps again after a pause, from now: the time away is not game time.
  void resume();
  // Keeps an interactive run at 60 drawn frames a second at most (software GL may not wait
  // for vsync), and waits for events while paused.
  void waitForNextFrame();
  double seconds() const;
  AppOptions options_;
  WindowDevice device_;
  std::unique_ptr<SdlHaptics> haptics_;
  std::unique_ptr<SdlAudio> audio_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<SceneRenderer> renderer_;
  InputMapper input_;
  std::string error_;
  std::int64_t frames_ = 0;
  GLsync fence_ = nullptr;
  FrameClock clock_;
  bool started_ = false;  // the first pass has read the clock
  double last_ = 0;       // seconds at the last pass
  double deadline_ = 0;   // when the next frame's slot opens (interactive runs)
  bool paused_ = false, over_ = false, finished_ = false, redraw_ = true;
  bool quitScreen_ = false;  // a page's quit screen is up: paused until it is closed
  bool followed_ = false;    // the screen has taken the window's size once
  eng::World* browserWorld_ = nullptr;
  int code_ = 0;
};

}  // namespace fe
