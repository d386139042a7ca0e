// Finding the interface button under a screen point, in the order the interface is drawn.
#pragma once

#include <functional>

#include "engine/world.h"

namespace fe {

// Visits every shown interface element in drawing order: canvases by sort order (ties in
// creation order), each tree parent first, children in order; nested canvases as roots.
void forEachShownElement(const eng::World& world,
                         const std::function<void(const eng::Object&)>& fn);

// The topmost shown, enabled and interactable button whose rectangle holds the point
// (device pixels, bottom-left origin), or null.
eng::Button* topButtonAt(const eng::World& world, eng::Vec2 point);

}  // namespace fe
