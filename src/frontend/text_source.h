// What a frame's text needs of the text cache, with no GL in sight: a string's place in a
// texture, and whether a texture's content changed.
#pragma once

#include <cstdint>
#include <string>

namespace fe {

struct TextTexture {
  unsigned texture = 0;                  // GL texture name
  int width = 0, height = 0;             // pixels of the rendered string
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // its place in the texture (v0 the top row)
};

class TextSource {
 public:
  virtual ~TextSource() = default;
  // Starts a frame's text in a viewport of this height, once the frame before has been drawn.
  virtual void beginText(int viewportHeight) = 0;
  // The white texture of a string at a pixel size (colour is applied when drawing); an empty
  // string, a missing font or a render failure give texture 0. Lines split at '\n'.
  virtual TextTexture get(const std::string& text, int pixelSize, bool bold = true) = 0;
  // Changes whenever a texture's content that a drawn string used may have changed.
  virtual std::uint64_t generation() const = 0;
};

}  // namespace fe
