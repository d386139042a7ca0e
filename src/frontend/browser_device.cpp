// User agent and CSS insets to model name and safe area; pure arithmetic, no browser needed.
#include "frontend/browser_device.h"

#include <algorithm>

#include "frontend/viewport.h"

namespace fe {

std::string modelFromUserAgent(std::string_view ua, int maxTouchPoints) {
  if (ua.find("iPad") != std::string_view::npos) return "iPad";
  if (ua.find("iPhone") != std::string_view::npos || ua.find("iPod") != std::string_view::npos)
    return "iPhone";
  if (ua.find("Macintosh") != std::string_view::npos && maxTouchPoints > 1) return "iPad";
  // "Mozilla/5.0 (Linux; Android 13; Pixel 7) ..." or "(Linux; U; Android 4.4; en-us; Nexus 5
  // Build/KOT49H)": the model is the last item before ")", without its build tag.
  std::size_t android = ua.find("Android");
  if (android != std::string_view::npos) {
    std::size_t close = ua.find(')', android);
    std::string_view inside =
        ua.substr(android, close == std::string_view::npos ? close : close - android);
    std::size_t semi = inside.rfind(';');
    if (semi != std::string_view::npos) {
      std::string_view model = inside.substr(semi + 1);
      if (std::size_t build = model.find(" Build/"); build != std::string_view::npos)
        model = model.substr(0, build);
      while (!model.empty() && model.front() == ' ') model.remove_prefix(1);
      while (!model.empty() && model.back() == ' ') model.remove_suffix(1);
      // Recent Chrome hides the model behind a fixed "K".
      if (!model.empty() && model != "K") return std::string(model);
    }
    return "Android";
  }
  return "Desktop";
}

eng::Rect safeAreaFromInsets(float pageWidth, float pageHeight, Insets in, int deviceWidth,
                             int deviceHeight) {
  if (pageWidth <= 0 || pageHeight <= 0) return {};
  auto page = [](float v) { return static_cast<int>(v + 0.5f); };
  Letterbox lb = fitAspect(page(pageWidth), page(pageHeight), deviceWidth, deviceHeight);
  if (lb.width <= 0 || lb.height <= 0) return {};
  // The safe rectangle and the screen's box, both from the page's bottom-left corner.
  const float safeLeft = std::max(in.left, 0.0f), safeRight = pageWidth - std::max(in.right, 0.0f);
  const float safeBottom = std::max(in.bottom, 0.0f), safeTop = pageHeight - std::max(in.top, 0.0f);
  const auto bx = static_cast<float>(lb.x), by = static_cast<float>(lb.y);
  const auto bw = static_cast<float>(lb.width), bh = static_cast<float>(lb.height);
  const float left = std::clamp(safeLeft, bx, bx + bw), right = std::clamp(safeRight, bx, bx + bw);
  const float bottom = std::clamp(safeBottom, by, by + bh), top = std::clamp(safeTop, by, by + bh);
  if (left <= bx && right >= bx + bw && bottom <= by && top >= by + bh) return {};
  const float sx = static_cast<float>(deviceWidth) / bw, sy = static_cast<float>(deviceHeight) / bh;
  return {(left - bx) * sx, (bottom - by) * sy, std::max(right - left, 0.0f) * sx,
          std::max(top - bottom, 0.0f) * sy};
}

}  // namespace fe
