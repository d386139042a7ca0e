// The coroutine types the routines use, from <coroutine> where the standard library has it and
// from <experimental/coroutine> on older libc++ (the WebAssembly toolchain's), which the
// compiler then looks up instead.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace eng::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace eng::coro
#else
#include <experimental/coroutine>
namespace eng::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace eng::coro
#endif
