// Fuzz target: a scenario file's text through the runner's scenario reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto scenario = mf::sim::parseScenario(text, "fuzz.json");
  if (!scenario) (void)scenario.error().toString();
  return 0;
}
