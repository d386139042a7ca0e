// Event mapping: mouse and first finger drive the pointer; every finger is a touch.
#include "frontend/input_mapper.h"

#include <algorithm>

#include "frontend/ui_hit.h"
#include "frontend/viewport.h"

namespace fe {
namespace {

// Escape and the Android back key ask for the pause panel; K, Q and Up are debug keys, given to
// the game only when they are switched on.
bool keyFor(SDL_Keycode k, bool debugKeys, eng::Key& out) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      out = eng::Key::Escape;
      return true;
    default:
      break;
  }
  // When this returns false, `out` has not been written, so callers may read their key only after
  // a true result.
  if (!debugKeys) return false;
  switch (k) {
    case SDLK_k:
      out = eng::Key::K;
      return true;
    case SDLK_q:
      out = eng::Key::Q;
      return true;
    case SDLK_UP:
      out = eng::Key::Up;
      return true;
    default:
      return false;
  }
}

}  // namespace

void InputMapper::setWindow(int windowWidth, int windowHeight, int deviceWidth, int deviceHeight) {
  windowW_ = windowWidth;
  windowH_ = windowHeight;
  deviceW_ = deviceWidth;
  deviceH_ = deviceHeight;
}

eng::Vec2 InputMapper::toDevice(float wx, float wy) const {
  return windowToDevice(wx, wy, windowW_, windowH_, deviceW_, deviceH_);
}

// Both mouse and first finger come through here. A blocked hit still sets held_, so the matching
// release is recognised and dropped; a blocking element without a button swallows the press and
// queues nothing.
void InputMapper::press(eng::Vec2 p, const eng::World& world) {
  pointer_ = p;
  held_ = true;
  if (UiHit hit = uiHitAt(world, p); hit.blocked) {
    swallowed_ = true;
    // The click only waits here; apply() runs it after the frame's input is written.
    if (hit.button) clicks_pending_.emplace_back(hit.button);
    return;
  }
  swallowed_ = false;
  pressed_ = true;
}

void InputMapper::release(eng::Vec2 p) {
  pointer_ = p;
  // A release with nothing held is ignored, so a late button-up after releaseAll() cannot report a
  // second release.
  if (!held_) return;
  held_ = false;
  if (swallowed_) {
    swallowed_ = false;
    return;
  }
  released_ = true;
}

WindowSignal InputMapper::handle(const SDL_Event& e, const eng::World& world) {
  switch (e.type) {
    case SDL_QUIT:
      return WindowSignal::Quit;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          return WindowSignal::Quit;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          // Must come before the pause is reported, as releases that happen elsewhere may never
          // reach this window.
          releaseAll();
          return WindowSignal::Pause;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          return WindowSignal::Resume;
        default:
          return WindowSignal::None;
      }
    case SDL_KEYDOWN: {
      eng::Key k;
      // Auto-repeat is skipped, so holding a key down gives one keysDown entry.
      if (!e.key.repeat && keyFor(e.key.keysym.sym, debugKeys_, k)) {
        keysDown_.push_back(k);
        // Escape and back both map to Escape, so the key may be held already; it is listed once
        // and the first key-up removes it.
        if (std::find(keysHeld_.begin(), keysHeld_.end(), k) == keysHeld_.end())
          keysHeld_.push_back(k);
      }
      return WindowSignal::None;
    }
    case SDL_KEYUP: {
      eng::Key k;
      if (keyFor(e.key.keysym.sym, debugKeys_, k)) std::erase(keysHeld_, k);
      return WindowSignal::None;
    }
    case SDL_MOUSEBUTTONDOWN:
      // Touches arrive as finger events; their mouse copies would press twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      // Whichever press came first owns the pointer until its release; a mouse press during a
      // touch is dropped.
      if (held_) break;
      primaryIsTouch_ = false;
      press(toDevice(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), world);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (primaryIsTouch_) break;
      release(toDevice(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || (held_ && primaryIsTouch_)) break;
      pointer_ = toDevice(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    case SDL_FINGERDOWN: {
      // SDL gives finger positions as fractions of the window: x = 0.5 in a window 540 wide
      // becomes 270 before the mapping to device pixels.
      eng::Vec2 p = toDevice(e.tfinger.x * static_cast<float>(windowW_),
                             e.tfinger.y * static_cast<float>(windowH_));
      // Later fingers skip press(), so they neither move the pointer nor click buttons; they are
      // reported as touches only.
      bool primary = !held_;
      if (primary) {
        primaryIsTouch_ = true;
        primaryFinger_ = e.tfinger.fingerId;
        press(p, world);
        if (swallowed_) break;  // a tap on the interface is no touch of the board either
      }
      // Ids count up and are not reused, so a finger that lifts and lands again is a new touch.
      int id = nextTouchId_++;
      fingerIds_[e.tfinger.fingerId] = id;
      touches_.push_back({id, p, eng::Touch::Phase::Began});
      break;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      eng::Vec2 p = toDevice(e.tfinger.x * static_cast<float>(windowW_),
                             e.tfinger.y * static_cast<float>(windowH_));
      bool up = e.type == SDL_FINGERUP;
      // Handled before the id lookup, because a swallowed finger has no id yet must still end its
      // press.
      if (primaryIsTouch_ && held_ && e.tfinger.fingerId == primaryFinger_) {
        if (up)
          release(p);
        else
          pointer_ = p;
      }
      auto it = fingerIds_.find(e.tfinger.fingerId);
      if (it == fingerIds_.end()) break;
      for (auto& t : touches_)
        if (t.id == it->second) {
          // A finger that lands and moves within one frame stays Began, at its latest position.
          t.position = p;
          if (up)
            t.phase = eng::Touch::Phase::Ended;
          else if (t.phase != eng::Touch::Phase::Began)
            t.phase = eng::Touch::Phase::Moved;
        }
      if (up) fingerIds_.erase(it);
      break;
    }
    default:
      break;
  }
  return WindowSignal::None;
}

void InputMapper::releaseAll() {
  // Goes through release() so that a press swallowed by the interface ends without setting
  // released_.
  if (held_) release(pointer_);
  for (auto& t : touches_) t.phase = eng::Touch::Phase::Ended;
  fingerIds_.clear();
  keysHeld_.clear();
}

void InputMapper::apply(eng::FrameInput& in) {
  in.pointer = pointer_;
  // A press and release between two frames set both flags while held is already false, so a quick
  // tap is not lost.
  in.pressed = in.pressed || pressed_;
  in.released = in.released || released_;
  in.held = held_ && !swallowed_;
  // Copied before the clean-up below, so the game receives Ended touches once before they are
  // erased.
  in.touches = touches_;
  for (eng::Key k : keysDown_) in.keysDown.insert(k);
  in.keysHeld = {keysHeld_.begin(), keysHeld_.end()};
  pressed_ = released_ = false;
  keysDown_.clear();
  // The game sees each touch's phase once; afterwards it is stationary until it changes.
  std::erase_if(touches_, [](const eng::Touch& t) { return t.phase == eng::Touch::Phase::Ended; });
  for (auto& t : touches_) t.phase = eng::Touch::Phase::Stationary;
  // The list is taken out and emptied first, so the loop does not depend on the member while click
  // handlers run.
  auto pending = std::move(clicks_pending_);
  clicks_pending_.clear();
  for (auto& b : pending)
    if (eng::Button* btn = b.get(); btn && btn->interactable) {
      // Null buttons and those no longer interactable are dropped uncounted.
      ++clicks_;
      btn->click();
    }
}

}  // namespace fe
