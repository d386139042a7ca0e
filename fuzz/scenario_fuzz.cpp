// Fuzz target: a scenario file's text through the runner's scenario reader and, when it reads,
// through the runner itself for a bounded number of frames: the game under random inputs,
// inline levels, tables, stored settings and remote values.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/runner.h"
#include "sim/scenario.h"

namespace {

constexpr int kFrameBudget = 240;  // frames a run may take in all, so each input stays quick

// Shortens the steps so that the whole run takes at most kFrameBudget frames.
void capFrames(mf::sim::Scenario& s) {
  using Kind = mf::sim::Step::Kind;
  int left = kFrameBudget;
  for (mf::sim::Step& st : s.steps) {
    switch (st.kind) {
      case Kind::Frames:
      case Kind::HoldKey:
      case Kind::Until:
        st.count = std::clamp(st.count, 0, left);
        left -= st.count;
        break;
      case Kind::Seconds:
        st.seconds = std::clamp(st.seconds, 0.0, left / s.frameRate);
        left -= static_cast<int>(std::ceil(st.seconds * s.frameRate));
        break;
      case Kind::Dump:
        break;
      default:
        left -= 2;
        break;
    }
    left = std::max(left, 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto scenario = mf::sim::parseScenario(text, "fuzz.json");
  if (!scenario) {
    (void)scenario.error().toString();
    return 0;
  }
  mf::sim::Scenario& s = scenario.value();
  // Only the shipped build or an inline level: no file named by the input is opened.
  s.levels.reset();
  capFrames(s);
  mf::Expected<mf::sim::Json> ran = mf::sim::runParsed(s);
  if (ran) (void)ran.value().dump();
  return 0;
}
