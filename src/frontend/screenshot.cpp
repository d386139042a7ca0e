// glReadPixels rows come bottom first; the PNG and the tests want the top row first.
#include "frontend/screenshot.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

namespace fe {

// Copies the drawn frame into memory as rows from the top and writes such an image out as a PNG.
// readFramebuffer() waits for GL, reads the pixels, flips the rows and makes them opaque;
// savePng() wraps the result in an SDL surface without copying it. An empty size gives an empty
// image, which savePng() refuses.
eng::Color PixelImage::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 1};
  // Four bytes a pixel: in an image 4 wide, x = 1, y = 2 starts at byte (2 * 4 + 1) * 4 = 36.
  const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

PixelImage readFramebuffer(Gl& gl, int width, int height) {
  PixelImage img;
  if (width <= 0 || height <= 0) return img;
  img.width = width;
  img.height = height;
  std::vector<std::uint8_t> raw(static_cast<size_t>(width) * height * 4);
  // An RGBA row is a multiple of four bytes long, so this alignment adds no padding and the rows
  // lie end to end.
  gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
  gl.glFinish();
  gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  img.rgba.resize(raw.size());
  size_t row = static_cast<size_t>(width) * 4;
  // With height 3, output row 0 comes from raw row 2 and output row 2 from raw row 0.
  for (int y = 0; y < height; ++y)
    std::memcpy(&img.rgba[static_cast<size_t>(y) * row],
                &raw[static_cast<size_t>(height - 1 - y) * row], row);
  // The window has no use for alpha; a PNG viewer would show holes where it is below 1.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

bool savePng(const PixelImage& image, const std::string& path, std::string& error) {
  if (image.width <= 0 || image.height <= 0) {
    error = "nothing drawn to save";
    return false;
  }
  // The surface borrows the image's pixels, so the image must outlive it.
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                         image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  int rc = IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) {
    error = std::string("cannot write ") + path + ": " + IMG_GetError();
    return false;
  }
  return true;
}

}  // namespace fe
