// What a browser tells about the device, turned into the game's terms: the model name from the
// user agent and the safe area from the page's CSS safe-area insets.
#pragma once

#include <string>
#include <string_view>

#include "engine/services/device.h"

namespace fe {

// The model as the game's screen rules know it: "iPhone" or "iPad" for Apple's (an iPad asks
// for desktop pages and says "Macintosh", so several touch points decide), the model token of
// an Android user agent ("Pixel 7"), else "Desktop".
std::string modelFromUserAgent(std::string_view userAgent, int maxTouchPoints);

// The page's safe-area insets in CSS pixels.
struct Insets {
  float top = 0, right = 0, bottom = 0, left = 0;
};

// The part of the letterboxed device screen (device pixels, bottom-left origin) that lies
// inside the page's safe area, for a page of the given CSS size. A zero rectangle (the whole
// screen) when nothing of the screen is cut off.
eng::Rect safeAreaFromInsets(float pageWidth, float pageHeight, Insets insets, int deviceWidth,
                             int deviceHeight);

}  // namespace fe
