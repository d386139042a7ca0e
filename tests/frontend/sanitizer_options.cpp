// Sanitizer defaults of the front-end tests: no leak report at exit.
//
// The GL driver (Mesa, loaded and unloaded again by SDL) leaves allocations behind that no code
// of ours owns and that cannot be named in a suppression once its library is gone. Every other
// test binary keeps the leak checks on.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}
