// Fuzz target: a store body under a valid header through decodeStore; what decodes must encode
// to a text that decodes to the same values and encodes to the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/services/store.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  eng::StoreValues first;
  if (!eng::decodeStore(fuzz::storeFile(body), first).empty()) return 0;
  const std::string written = eng::encodeStore(first);
  eng::StoreValues second;
  const std::string why = eng::decodeStore(written, second);
  if (!why.empty()) {
    std::fprintf(stderr, "round trip: the encoded store does not decode: %s\n", why.c_str());
    std::abort();
  }
  if (!(second == first)) {
    std::fprintf(stderr, "round trip: the values differ after encode and decode\n");
    std::abort();
  }
  if (eng::encodeStore(second) != written) {
    std::fprintf(stderr, "round trip: the second encoding differs from the first\n");
    std::abort();
  }
  return 0;
}
