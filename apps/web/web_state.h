// The browser run's hand-offs: progress copied to the browser's storage after each save, and
// the game's state read by the page (its tests tap cells and check turns through it).
#pragma once

#include <string>

#include "engine/world.h"
#include "frontend/app.h"
#include "scenes/real_services.h"

namespace mf::web {

// Copies the data folder to the browser's storage when the store saved or an analytics line
// was written since the last call, and shows a copy that failed like a failed save.
void persistChanges(RealServices& real);

// Why this tab must save nothing, as the page found before main (another tab keeps the
// progress, or its first read of the storage failed); empty when it saves.
std::string storageProblem();

// Makes matchfire_state() (exported to the page) describe this app, world and services, and
// re-reads the device's safe area whenever the page changes size.
void exposeState(fe::App& app, eng::World& world, RealServices& real);

}  // namespace mf::web
