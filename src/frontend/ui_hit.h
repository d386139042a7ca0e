// Finding the interface button under a screen point, in the order the interface is drawn.
#pragma once

#include <functional>

#include "engine/world.h"

namespace fe {

// Visits every shown interface element in drawing order: canvases by sort order (ties in
// creation order), each tree parent first, children in order; nested canvases as roots.
void forEachShownElement(const eng::World& world,
                         const std::function<void(const eng::Object&)>& fn);

// What a press at the point (device pixels, bottom-left origin) meets first, from the top: a
// shown, enabled and interactable button, or an image that blocks presses, or nothing.
struct UiHit {
  eng::Button* button = nullptr;
  bool blocked = false;  // an interface element took the press, whether or not it is a button
};
UiHit uiHitAt(const eng::World& world, eng::Vec2 point);
// The button a press at the point clicks, or null.
inline eng::Button* topButtonAt(const eng::World& world, eng::Vec2 point) {
  return uiHitAt(world, point).button;
}

}  // namespace fe
