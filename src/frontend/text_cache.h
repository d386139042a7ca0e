// Text drawn with SDL2_ttf: fonts by pixel size, whole strings cached as GL textures.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "frontend/gl.h"

struct _TTF_Font;

namespace fe {

// Where the font comes from: an explicit path, else $MATCHFIRE_FONT, else DejaVu Sans from
// fonts-dejavu-core. Returns the first that exists, or "" when none does.
std::string findFontPath(const std::string& explicitPath, bool bold);

struct TextTexture {
  GLuint texture = 0;
  int width = 0, height = 0;  // pixels of the rendered string
};

class TextCache {
 public:
  TextCache(Gl& gl, std::string boldPath, std::string regularPath);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  bool available() const { return !boldPath_.empty(); }
  const std::string& fontPath() const { return boldPath_; }
  // The white texture of a string at a pixel size (colour is applied when drawing); an empty
  // string, a missing font or a render failure give texture 0. Lines split at '\n'.
  TextTexture get(const std::string& text, int pixelSize, bool bold = true);
  // Ends a frame: strings not used for a while are released (counters change every frame).
  void endFrame();
  size_t size() const { return strings_.size(); }

 private:
  _TTF_Font* font(int pixelSize, bool bold);
  struct Entry {
    TextTexture tex;
    std::int64_t lastUsed = 0;
  };
  Gl& gl_;
  std::string boldPath_, regularPath_;
  bool ttfStarted_ = false;
  std::map<std::pair<int, bool>, _TTF_Font*> fonts_;
  std::map<std::tuple<std::string, int, bool>, Entry> strings_;
  std::int64_t frame_ = 0;
};

}  // namespace fe
