// How much a long-running test does in this build: a frame costs far more without optimisation,
// and more again under the address sanitizer, so those builds run fewer steps.
#pragma once

namespace mf::test {

constexpr int byBuild(int sanitized, int optimised, int plain) {
#if defined(__SANITIZE_ADDRESS__)
  (void)optimised;
  (void)plain;
  return sanitized;
#elif defined(__OPTIMIZE__)
  (void)sanitized;
  (void)plain;
  return optimised;
#else
  (void)sanitized;
  (void)optimised;
  return plain;
#endif
}

}  // namespace mf::test
