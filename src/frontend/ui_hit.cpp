// Interface traversal shared by the hit test; the renderer draws in the same order.
#include "frontend/ui_hit.h"

#include <algorithm>
#include <vector>

namespace fe {

// Walks the shown interface from back to front and uses that walk to find what a press lands on.
// Enabled canvases are gathered and sorted, then each tree is visited parent first, and uiHitAt()
// keeps the last match.
void forEachShownElement(const eng::World& world,
                         const std::function<void(const eng::Object&)>& fn) {
  std::vector<const eng::Object*> roots;
  for (auto& op : world.objects()) {
    auto* c = op->getComponent<eng::Canvas>();
    if (c && c->enabled && !op->destroyed() && op->activeInHierarchy()) roots.push_back(op.get());
  }
  std::stable_sort(roots.begin(), roots.end(), [](const eng::Object* a, const eng::Object* b) {
    return a->getComponent<eng::Canvas>()->sortOrder < b->getComponent<eng::Canvas>()->sortOrder;
  });
  auto visit = [&](auto& self, const eng::Object& o, bool root) -> void {
    if (o.destroyed() || !o.activeSelf()) return;
    // A nested canvas is already among the roots if shown, so entering it here would visit it
    // twice; a disabled one hides its whole subtree.
    if (!root && o.getComponent<eng::Canvas>()) return;
    fn(o);
    for (const eng::Object* ch : o.children()) self(self, *ch, false);
  };
  for (const eng::Object* r : roots) visit(visit, *r, true);
}

UiHit uiHitAt(const eng::World& world, eng::Vec2 p) {
  UiHit hit;
  forEachShownElement(world, [&](const eng::Object& o) {
    auto* b = o.getComponent<eng::Button>();
    auto* img = o.getComponent<eng::Image>();
    bool button = b && b->enabled && b->interactable;
    bool blocker = img && img->enabled && img->blocksPresses;
    if (!button && !blocker) return;
    eng::Rect r = eng::screenRectOf(o);
    // Left and bottom edges count, right and top do not, so two elements meeting at x = 100 never
    // both take a press there.
    if (!(p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height)) return;
    // Later elements are drawn on top, so the last one met wins.
    hit.button = button ? b : nullptr;
    hit.blocked = true;
  });
  return hit;
}

}  // namespace fe
