// Timed routines as C++20 coroutines: co_await WaitSeconds{s} or NextFrame{} inside them.
#pragma once

#include <exception>
#include <utility>

#include "engine/coroutine.h"

namespace eng {

struct RoutineWait {
  enum class Kind { None, Frame, Seconds } kind = Kind::None;
  double seconds = 0;
};

// A routine returned by a coroutine function; hand it to Component::startRoutine, which runs
// it at once up to its first wait and resumes it from the frame loop.
struct Routine {
  struct promise_type {
    RoutineWait wait;
    Routine get_return_object() {
      return Routine{coro::coroutine_handle<promise_type>::from_promise(*this)};
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  Routine() = default;
  explicit Routine(coro::coroutine_handle<promise_type> h) : handle(h) {}
  Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle) handle.destroy();
      handle = std::exchange(o.handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle) handle.destroy();
  }
  coro::coroutine_handle<promise_type> release() { return std::exchange(handle, {}); }

  coro::coroutine_handle<promise_type> handle;
};

// Waits until at least the given number of seconds of frame time have passed (and at least
// until the next frame).
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(coro::coroutine_handle<Routine::promise_type> h) const noexcept {
    h.promise().wait = {RoutineWait::Kind::Seconds, seconds};
  }
  void await_resume() const noexcept {}
};

// Waits one frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(coro::coroutine_handle<Routine::promise_type> h) const noexcept {
    h.promise().wait = {RoutineWait::Kind::Frame, 0};
  }
  void await_resume() const noexcept {}
};

}  // namespace eng
