// Reading the drawn frame back: pixels for tests, PNG files for screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"
#include "frontend/gl.h"

namespace fe {

// RGBA pixels, top row first.
struct PixelImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  eng::Color at(int x, int y) const;  // x from the left, y from the top; out of range = black
};

// The default framebuffer's current contents (before the swap).
PixelImage readFramebuffer(Gl& gl, int width, int height);
// Writes the image as a PNG; false and a message on failure.
bool savePng(const PixelImage& image, const std::string& path, std::string& error);

}  // namespace fe
