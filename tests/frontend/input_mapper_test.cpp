// Event mapping without a window: letterboxed pointer, touch without double presses, buttons.
#include "frontend/input_mapper.h"

#include <gtest/gtest.h>

#include <memory>

#include "frontend/viewport.h"
#include "frontend/window_device.h"

namespace {

// The largest 1080 x 1920 shape that fits is centred, so the bars on either side are equal. At 960
// x 960 the height limits: 960 * 1080 / 1920 = 540 wide, leaving (960 - 540) / 2 = 210 at each
// side. At 540 x 1200 the width limits: 960 high, with 120 below and above. A zero side gives an
// empty box.
TEST(Viewport, FitAspectCentresTheDeviceShape) {
  struct Case {
    int w, h;
    fe::Letterbox want;
  };
  const Case cases[] = {
      {540, 960, {0, 0, 540, 960}},                    // exact
      {960, 960, {210, 0, 540, 960}},                  // wide: bars left and right
      {540, 1200, {0, 120, 540, 960}},                 // tall: bars above and below
      {1080, 1920, {0, 0, 1080, 1920}}, {0, 960, {}},  // minimised
  };
  for (const Case& c : cases)
    EXPECT_EQ(fe::fitAspect(c.w, c.h, 1080, 1920), c.want) << c.w << "x" << c.h;
}

// Window points count y down from the top, device points count it up from the bottom, so each
// mapping has to flip y as well as take off the bar and scale.
TEST(Viewport, WindowPointsMapThroughTheLetterbox) {
  struct Case {
    float wx, wy;
    int ww, wh;
    eng::Vec2 want;
  };
  // The last row, worked out: the 960 x 960 window's box starts at x 210 and is drawn at half
  // scale, so x = (100 - 210) * 2 = -220 and y = (960 - 480) * 2 = 960. Points in the bars are not
  // clamped to the screen's edge.
  const Case cases[] = {
      {0, 960, 540, 960, {0, 0}},         // bottom-left corner
      {540, 0, 540, 960, {1080, 1920}},   // top-right corner
      {270, 480, 540, 960, {540, 960}},   // centre
      {480, 480, 960, 960, {540, 960}},   // centre of a wide window
      {210, 960, 960, 960, {0, 0}},       // left edge of the box in a wide window
      {100, 480, 960, 960, {-220, 960}},  // in the left bar: outside the screen
  };
  for (const Case& c : cases) {
    eng::Vec2 p = fe::windowToDevice(c.wx, c.wy, c.ww, c.wh, 1080, 1920);
    EXPECT_NEAR(p.x, c.want.x, 0.01f) << c.wx << "," << c.wy;
    EXPECT_NEAR(p.y, c.want.y, 0.01f) << c.wx << "," << c.wy;
    // The way back must undo the first mapping for the point in the bar too, which would fail if
    // either direction clamped.
    eng::Vec2 back = fe::deviceToWindow(p, c.ww, c.wh, 1080, 1920);
    EXPECT_NEAR(back.x, c.wx, 0.01f) << c.wx << "," << c.wy;
    EXPECT_NEAR(back.y, c.wy, 0.01f) << c.wx << "," << c.wy;
  }
}

// `which` tells a real mouse (0 here) from the copy SDL makes of a touch, which carries
// SDL_TOUCH_MOUSEID. The zeroed event leaves the remaining fields at 0.
SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1, with y down from the top: (0.5,
// 0.5) is device (540, 960). The down and up of one touch must share an id, which the default
// takes care of.
SDL_Event finger(Uint32 type, float x, float y, SDL_FingerID id = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Only the keycode is filled in; the scancode stays unknown and the repeat count 0, so a key down
// reads as a first press.
SDL_Event key(Uint32 type, SDL_Keycode k) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = k;
  return e;
}

SDL_Event windowEvent(Uint8 ev) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = ev;
  return e;
}

// A world with one canvas holding two overlapping buttons and a hidden one.
struct Fixture {
  // The order matters: `services` points at `device` and the world is built from `services`, so
  // the world is destroyed first and the device last.
  fe::WindowDevice device;
  eng::Services services;
  std::unique_ptr<eng::World> world;
  fe::InputMapper in;
  int lowerClicks = 0, upperClicks = 0, hiddenClicks = 0;
  eng::Button *lower = nullptr, *upper = nullptr;
  Fixture() {
    services.device = &device;
    world = std::make_unique<eng::World>(services);
    eng::Object* canvas = world->createObject("Canvas");
    canvas->addComponent<eng::Canvas>();
    // With anchors and pivot at the lower left, `pos` is the button's lower-left corner in device
    // pixels. The listener keeps a reference to the fixture's counter, so a fixture must stay
    // where it was built.
    auto button = [&](const char* name, eng::Vec2 pos, int& counter) {
      eng::Object* o = world->createObject(name, canvas);
      auto* rt = o->addComponent<eng::RectTransform>();
      rt->anchorMin = rt->anchorMax = {0, 0};
      rt->pivot = {0, 0};
      rt->sizeDelta = {200, 200};
      rt->anchoredPosition = pos;
      auto* b = o->addComponent<eng::Button>();
      b->addListener([&counter] { ++counter; });
      return b;
    };
    lower = button("Lower", {100, 100}, lowerClicks);  // device 100..300
    upper = button("Upper", {200, 200}, upperClicks);  // device 200..400, drawn on top
    button("Hidden", {800, 800}, hiddenClicks)->object().setActive(false);
    // The window has exactly the device's shape, so there are no bars and one window point is two
    // device pixels.
    in.setWindow(540, 960, 1080, 1920);
  }
  // Window coordinates of a device point (bottom-left origin, half scale).
  static int wx(float dx) { return static_cast<int>(dx / 2); }
  // The flip of y: device y 150 is window y 960 - 75 = 885. Even device coordinates come out
  // exact; odd ones lose half a point.
  static int wy(float dy) { return static_cast<int>(960 - dy / 2); }
  // Each call ends one frame: presses, releases and key downs handed in since the last call show
  // once, while what is held carries over. Calling it and dropping the result therefore still
  // changes what the next frame reports.
  eng::FrameInput frame() {
    eng::FrameInput f;
    in.apply(f);
    return f;
  }
};

TEST(InputMapper, MousePressAndReleaseReachTheGameInDevicePixels) {
  Fixture f;
  f.in.handle(mouse(SDL_MOUSEBUTTONDOWN, 270, 480), *f.world);
  eng::FrameInput a = f.frame();
  EXPECT_TRUE(a.pressed);
  EXPECT_TRUE(a.held);
  EXPECT_FALSE(a.released);
  EXPECT_EQ(a.pointer, (eng::Vec2{540, 960}));
  f.in.handle(mouse(SDL_MOUSEBUTTONUP, 271, 480), *f.world);
  eng::FrameInput b = f.frame();
  EXPECT_FALSE(b.pressed);
  EXPECT_TRUE(b.released);
  EXPECT_FALSE(b.held);
  // A click within one frame shows both halves in that frame.
  f.in.handle(mouse(SDL_MOUSEBUTTONDOWN, 10, 10), *f.world);
  // No frame is taken between the two events, so the press must be remembered even though the
  // button is already up when the frame is filled in.
  f.in.handle(mouse(SDL_MOUSEBUTTONUP, 10, 10), *f.world);
  eng::FrameInput c = f.frame();
  EXPECT_TRUE(c.pressed && c.released && !c.held);
}

TEST(InputMapper, ATouchIsOnePressNotAlsoAMousePress) {
  Fixture f;
  // SDL reports a finger and then its mouse copy; only the finger counts.
  f.in.handle(finger(SDL_FINGERDOWN, 0.5f, 0.5f), *f.world);
  f.in.handle(mouse(SDL_MOUSEBUTTONDOWN, 270, 480, SDL_TOUCH_MOUSEID), *f.world);
  eng::FrameInput a = f.frame();
  EXPECT_TRUE(a.pressed);
  ASSERT_EQ(a.touches.size(), 1u);
  EXPECT_EQ(a.touches[0].phase, eng::Touch::Phase::Began);
  EXPECT_EQ(a.pointer, (eng::Vec2{540, 960}));
  f.in.handle(finger(SDL_FINGERUP, 0.5f, 0.5f), *f.world);
  f.in.handle(mouse(SDL_MOUSEBUTTONUP, 270, 480, SDL_TOUCH_MOUSEID), *f.world);
  // A copied press with no finger down is dropped as well: the mouse id decides, not whether a
  // touch is under way.
  f.in.handle(mouse(SDL_MOUSEBUTTONDOWN, 270, 480, SDL_TOUCH_MOUSEID), *f.world);
  eng::FrameInput b = f.frame();
  EXPECT_FALSE(b.pressed);
  EXPECT_TRUE(b.released);
  ASSERT_EQ(b.touches.size(), 1u);
  EXPECT_EQ(b.touches[0].phase, eng::Touch::Phase::Ended);
  // An ended touch is reported for one frame, then forgotten.
  EXPECT_TRUE(f.frame().touches.empty());
}

TEST(InputMapper, ASecondFingerIsATouchButNotAPress) {
  Fixture f;
  f.in.handle(finger(SDL_FINGERDOWN, 0.5f, 0.5f, 1), *f.world);
  // Uses up the first finger's Began, so that it is Stationary when the second one lands.
  f.frame();
  f.in.handle(finger(SDL_FINGERDOWN, 0.2f, 0.2f, 2), *f.world);
  eng::FrameInput a = f.frame();
  EXPECT_FALSE(a.pressed);
  ASSERT_EQ(a.touches.size(), 2u);
  EXPECT_EQ(a.touches[0].phase, eng::Touch::Phase::Stationary);
  EXPECT_EQ(a.touches[1].phase, eng::Touch::Phase::Began);
  // Lifting the second finger does not release the pointer.
  f.in.handle(finger(SDL_FINGERUP, 0.2f, 0.2f, 2), *f.world);
  eng::FrameInput b = f.frame();
  EXPECT_FALSE(b.released);
  EXPECT_TRUE(b.held);
}

// A press taken by a button is hidden from the game as a whole: its press, its hold and the later
// release.
TEST(InputMapper, PressesOnButtonsClickTheTopmostAndNeverReachTheGame) {
  struct Case {
    const char* what;
    eng::Vec2 device;
    int lower, upper;
    bool gamePress;
  };
  // (250, 250) lies in both Lower (100..300) and Upper (200..400), and only the upper one may
  // click. (900, 900) lies in the inactive button's 800..1000, which must behave like empty
  // screen.
  const Case cases[] = {
      {"lower only", {150, 150}, 1, 0, false},
      {"overlap: the later sibling is on top", {250, 250}, 0, 1, false},
      {"hidden button", {900, 900}, 0, 0, true},
      {"empty screen", {700, 300}, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.in.handle(mouse(SDL_MOUSEBUTTONDOWN, Fixture::wx(c.device.x), Fixture::wy(c.device.y)),
                *f.world);
    eng::FrameInput a = f.frame();
    f.in.handle(mouse(SDL_MOUSEBUTTONUP, Fixture::wx(c.device.x), Fixture::wy(c.device.y)),
                *f.world);
    eng::FrameInput b = f.frame();
    EXPECT_EQ(f.lowerClicks, c.lower);
    EXPECT_EQ(f.upperClicks, c.upper);
    EXPECT_EQ(f.hiddenClicks, 0);
    EXPECT_EQ(a.pressed, c.gamePress);
    EXPECT_EQ(a.held, c.gamePress);
    EXPECT_EQ(b.released, c.gamePress);
  }
}

TEST(InputMapper, ABlockingBackdropTakesPressesButTheButtonsOnItStillClick) {
  Fixture f;
  // A panel's dimmed backdrop over the right of the screen, with a button drawn on it.
  eng::Object* canvas = f.world->find("Canvas");
  // Created after the buttons, so it is the canvas's last child and drawn above them, though from
  // x 600 on it covers neither.
  eng::Object* backdrop = f.world->createObject("Backdrop", canvas);
  auto* rt = backdrop->addComponent<eng::RectTransform>();
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->pivot = {0, 0};
  rt->sizeDelta = {480, 1920};
  rt->anchoredPosition = {600, 0};  // device x 600..1080
  backdrop->addComponent<eng::Image>()->blocksPresses = true;
  int onPanel = 0;
  eng::Object* b = f.world->createObject("OnPanel", backdrop);
  auto* brt = b->addComponent<eng::RectTransform>();
  brt->anchorMin = brt->anchorMax = {0, 0};
  brt->pivot = {0, 0};
  brt->sizeDelta = {200, 200};
  brt->anchoredPosition = {100, 100};  // device 700..900, 100..300
  b->addComponent<eng::Button>()->addListener([&onPanel] { ++onPanel; });

  auto press = [&](float dx, float dy) {
    f.in.handle(mouse(SDL_MOUSEBUTTONDOWN, Fixture::wx(dx), Fixture::wy(dy)), f.world.get()[0]);
    eng::FrameInput a = f.frame();
    f.in.handle(mouse(SDL_MOUSEBUTTONUP, Fixture::wx(dx), Fixture::wy(dy)), f.world.get()[0]);
    eng::FrameInput r = f.frame();
    // True if either half got through, so a false result shows that both the press and its release
    // were kept from the game.
    return a.pressed || r.released;
  };
  EXPECT_FALSE(press(1000, 1500));  // on the backdrop: the board never hears of it
  EXPECT_EQ(onPanel, 0);
  EXPECT_FALSE(press(800, 200));  // the button on the backdrop
  EXPECT_EQ(onPanel, 1);
  backdrop->setActive(false);
  EXPECT_TRUE(press(1000, 1500));  // a hidden panel lets presses through again
}

// Unlike a blocking backdrop, a button that cannot be used does not swallow the press: the point
// lies in Lower alone, and the game gets it.
TEST(InputMapper, NonInteractableButtonsLetThePressThrough) {
  Fixture f;
  f.lower->interactable = false;
  f.in.handle(mouse(SDL_MOUSEBUTTONDOWN, Fixture::wx(150), Fixture::wy(150)), *f.world);
  EXPECT_TRUE(f.frame().pressed);
  EXPECT_EQ(f.lowerClicks, 0);
}

TEST(InputMapper, AButtonTouchIsNoTouchOfTheBoard) {
  Fixture f;
  // Device point (150, 150) as window fractions, with y flipped: 1 - 150 / 1920 is about 0.92 from
  // the top.
  f.in.handle(finger(SDL_FINGERDOWN, 150.0f / 1080, 1 - 150.0f / 1920), *f.world);
  eng::FrameInput a = f.frame();
  // No finger up has been sent yet: the click comes with the press, not the release.
  EXPECT_EQ(f.lowerClicks, 1);
  EXPECT_FALSE(a.pressed);
  EXPECT_TRUE(a.touches.empty());
}

TEST(InputMapper, KeysAndWindowSignals) {
  Fixture f;
  EXPECT_EQ(f.in.handle(key(SDL_KEYDOWN, SDLK_k), *f.world), fe::WindowSignal::None);
  f.in.handle(key(SDL_KEYDOWN, SDLK_UP), *f.world);
  // A key the game has no use for is left out of both sets.
  f.in.handle(key(SDL_KEYDOWN, SDLK_a), *f.world);
  eng::FrameInput a = f.frame();
  EXPECT_EQ(a.keysDown, (std::set<eng::Key>{eng::Key::K, eng::Key::Up}));
  EXPECT_EQ(a.keysHeld, (std::set<eng::Key>{eng::Key::K, eng::Key::Up}));
  f.in.handle(key(SDL_KEYUP, SDLK_k), *f.world);
  f.in.handle(key(SDL_KEYDOWN, SDLK_q), *f.world);
  eng::FrameInput b = f.frame();
  EXPECT_EQ(b.keysDown, (std::set<eng::Key>{eng::Key::Q}));
  // Up was pressed a frame earlier and not let go, so it is held without being newly down; K has
  // left the set with its key up.
  EXPECT_EQ(b.keysHeld, (std::set<eng::Key>{eng::Key::Q, eng::Key::Up}));

  // Signals are the return value of `handle`, so they reach the caller at once, without waiting
  // for a frame.
  EXPECT_EQ(f.in.handle(key(SDL_KEYDOWN, SDLK_ESCAPE), *f.world), fe::WindowSignal::Quit);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_EQ(f.in.handle(quit, *f.world), fe::WindowSignal::Quit);
  EXPECT_EQ(f.in.handle(windowEvent(SDL_WINDOWEVENT_CLOSE), *f.world), fe::WindowSignal::Quit);
  EXPECT_EQ(f.in.handle(windowEvent(SDL_WINDOWEVENT_MINIMIZED), *f.world), fe::WindowSignal::Pause);
  EXPECT_EQ(f.in.handle(windowEvent(SDL_WINDOWEVENT_RESTORED), *f.world), fe::WindowSignal::Resume);
}

TEST(InputMapper, LosingFocusLetsGoOfTheHeldPointer) {
  Fixture f;
  f.in.handle(mouse(SDL_MOUSEBUTTONDOWN, 270, 480), *f.world);
  // Takes the press out of the way, leaving only the held pointer for the focus loss to end.
  f.frame();
  EXPECT_EQ(f.in.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), *f.world),
            fe::WindowSignal::Pause);
  eng::FrameInput a = f.frame();
  // No button up was sent: the mapper makes the release itself, since one that happens outside the
  // window may never be reported and the pointer would stay held.
  EXPECT_TRUE(a.released);
  EXPECT_FALSE(a.held);
  EXPECT_TRUE(a.keysHeld.empty());
}

}  // namespace
