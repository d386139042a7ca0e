// Fuzz target: a level plan through the plan reader of `matchfire-levels generate --plan`.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bots/generate.h"
#include "fuzz_support.h"

namespace {

// The plan reader finds kept levels beside the plan, or in a folder it is given.
template <class Name>
auto readPlan(const Name& file) {
  if constexpr (requires { mf::bots::loadPlan(file); })
    return mf::bots::loadPlan(file);
  else
    return mf::bots::loadPlan(file, fuzz::folder().string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file = fuzz::writeInput("plan.json", data, size);
  auto plan = readPlan(file);
  if (!plan) (void)plan.error().toString();
  return 0;
}
