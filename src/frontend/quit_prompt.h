// The question asked at quit when progress could not be saved: try again, or quit without it.
#pragma once

#include <string>

namespace fe {

// Shows a dialog over the window with "Try again" and "Quit without saving"; true for the
// first. False as well when no dialog can be shown (no display, a browser).
bool askToRetrySave(const std::string& message);

}  // namespace fe
