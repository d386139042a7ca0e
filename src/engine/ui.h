// Screen-space interface data: rectangles with anchors, canvas, text, image, button, slider.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/services/device.h"

namespace eng {

// A picture the front end draws procedurally, by name, at its native pixel size.
struct Sprite {
  std::string name;
  int width = 64;
  int height = 64;
  Color tint{1, 1, 1, 1};
};
using SpritePtr = std::shared_ptr<const Sprite>;

// Layout of a screen element inside its parent's rectangle, in its parent's units. The object's
// localScale (x, y) scales the element about its pivot, and everything inside it with it: a
// scaled card keeps its children's numbers and shows them smaller or larger, text included.
class RectTransform : public Component {
 public:
  RectTransform() { dataOnly_ = true; }
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition{};
  float rotationZ() const { return object().localEuler.get().z; }
};

// The root of a screen-space tree; its pixel rectangle is the device screen.
class Canvas : public Component {
 public:
  Canvas() { dataOnly_ = true; }
  int sortOrder = 0;
  Rect pixelRect() const;
};

class Text : public Component {
 public:
  Text() { dataOnly_ = true; }
  std::string text;
  float fontSize = 48;
  Color color{1, 1, 1, 1};
  enum class Align { Left, Center, Right } align = Align::Center;
};

class Image : public Component {
 public:
  Image() { dataOnly_ = true; }
  SpritePtr sprite;
  Color color{1, 1, 1, 1};
  // Presses on it stop here: they neither reach what lies under it nor the board (the dimmed
  // backdrop of a panel).
  bool blocksPresses = false;
};

class Button : public Component {
 public:
  Button() { dataOnly_ = true; }
  bool interactable = true;
  std::vector<std::function<void()>> onClick;
  void addListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
  void click() {
    auto actions = onClick;  // an action may change the list (a scene load, a rewire)
    for (auto& a : actions) a();
  }
};

class Slider : public Component {
 public:
  Slider() { dataOnly_ = true; }
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
};

// The rectangle of a screen element in screen pixels (x, y from the bottom-left), walking
// the RectTransforms up to its canvas. Null-safe: an object outside a canvas gets {}.
Rect screenRectOf(const Object& o);
// The rectangle and how many screen pixels one of the element's own units covers (the product
// of the localScales from the canvas down, the element's own included): its children's sizes,
// positions and font sizes are multiplied by it.
struct ScreenBox {
  Rect rect;
  Vec2 unit{1, 1};
};
ScreenBox screenBoxOf(const Object& o);
// The screen-space centre of an element, in pixels.
Vec2 screenCenterOf(const Object& o);

}  // namespace eng
