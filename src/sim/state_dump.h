// The state of a running game as the runner records it: board, managers, screen, interface,
// services and the debug log, as ordered JSON with 32-bit floats in their shortest form.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/ads.h"
#include "engine/services/analytics.h"
#include "engine/services/haptics.h"
#include "engine/services/store.h"
#include "scenes/game.h"

namespace mf::sim {

using Json = nlohmann::ordered_json;

// A 32-bit float as the shortest decimal that reads back as the same float; whole values
// as integers; NaN and the infinities, which JSON has no numbers for, as null.
Json floatJson(float f);
// Game time rounded to the microsecond, so that the printed value is short and exact.
Json timeJson(double seconds);

// The recording services whose records go into the state.
struct Records {
  const eng::IStore* store = nullptr;
  const eng::RecordingAnalytics* analytics = nullptr;
  const eng::RecordingHaptics* haptics = nullptr;
  const eng::IAds* ads = nullptr;
  const std::vector<std::string>* log = nullptr;  // every debug line of the run, in order
};

Json dumpState(const Game& game, const Records& records);

}  // namespace mf::sim
