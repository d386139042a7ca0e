// Screen rectangles of interface elements from their anchors, sizes and positions.
#include "engine/ui.h"

#include "engine/world.h"

namespace eng {

Rect Canvas::pixelRect() const {
  auto* d = world().services().device;
  return {0, 0, static_cast<float>(d->screenWidth()), static_cast<float>(d->screenHeight())};
}

ScreenBox screenBoxOf(const Object& o) {
  if (auto* canvas = o.getComponent<Canvas>()) return {canvas->pixelRect(), {1, 1}};
  Object* p = o.parent();
  if (!p) return {};
  const ScreenBox parent = screenBoxOf(*p);
  const Rect& pr = parent.rect;
  const Vec2 u = parent.unit;
  auto* rt = o.getComponent<RectTransform>();
  if (!rt) {
    // A plain object inside the interface: a point at its offset from the parent's centre.
    Vec3 lp = o.localPosition;
    return {{pr.x + pr.width / 2 + lp.x * u.x, pr.y + pr.height / 2 + lp.y * u.y, 0, 0}, u};
  }
  float ax0 = pr.x + pr.width * rt->anchorMin.x, ay0 = pr.y + pr.height * rt->anchorMin.y;
  float ax1 = pr.x + pr.width * rt->anchorMax.x, ay1 = pr.y + pr.height * rt->anchorMax.y;
  float w = (ax1 - ax0) + rt->sizeDelta.x * u.x, h = (ay1 - ay0) + rt->sizeDelta.y * u.y;
  // The pivot sits at the anchor reference point plus the anchored position.
  float refX = ax0 + (ax1 - ax0) * rt->pivot.x, refY = ay0 + (ay1 - ay0) * rt->pivot.y;
  float px = refX + rt->anchoredPosition.x * u.x, py = refY + rt->anchoredPosition.y * u.y;
  // The own scale, about the pivot.
  const Vec3 k = o.localScale;
  w *= k.x;
  h *= k.y;
  return {{px - w * rt->pivot.x, py - h * rt->pivot.y, w, h}, {u.x * k.x, u.y * k.y}};
}

Rect screenRectOf(const Object& o) {
  return screenBoxOf(o).rect;
}

Vec2 screenCenterOf(const Object& o) {
  Rect r = screenRectOf(o);
  return {r.x + r.width / 2, r.y + r.height / 2};
}

}  // namespace eng
