// Text drawn with SDL2_ttf: fonts by pixel size, whole strings cached in one atlas texture.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "frontend/gl.h"
#include "frontend/text_source.h"

struct _TTF_Font;

namespace fe {

// Where the font comes from: an explicit path, else $MATCHFIRE_FONT, else DejaVu Sans from
// fonts-dejavu-core. Returns the first that exists, or "" when none does.
std::string findFontPath(const std::string& explicitPath, bool bold);

// Strings share one atlas texture, so the interface's text and shapes draw in one call. Each
// string sits in the atlas with a one-texel border copied from its edge, so filtering at its
// edges reads what a texture of its own would read there. A string that finds no room gets a
// texture of its own for now, and the next frame packs the atlas again from what is drawn; when
// one frame's strings alone do not fit, the atlas doubles its side (up to kMaxAtlasSize).
class TextCache : public TextSource {
 public:
  static constexpr int kFirstAtlasSize = 512;
  static constexpr int kMaxAtlasSize = 2048;  // every OpenGL ES 3.0 device takes this
  // Text is sized to the viewport: up to this height, a screen's strings fit in half the side.
  static constexpr int kSmallViewport = 1024;

  TextCache(Gl& gl, std::string boldPath, std::string regularPath);
  ~TextCache() override;
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  bool available() const { return !boldPath_.empty(); }
  const std::string& fontPath() const { return boldPath_; }
  // The white texture of a string at a pixel size (colour is applied when drawing); an empty
  // string, a missing font or a render failure give texture 0. Lines split at '\n'.
  TextTexture get(const std::string& text, int pixelSize, bool bold = true) override;
  // Starts a frame: strings not drawn for a while are released (counters change every frame),
  // and a full atlas is emptied to be packed again. Call it before the frame's first get(), and
  // only once the frame before has been drawn.
  void beginFrame();
  // Chooses the atlas's first side for a viewport of this height, half of kFirstAtlasSize on a
  // small one (a quarter of the memory): only before the atlas is first made, so what is packed
  // never moves; it grows as ever when a frame's strings do not fit.
  void fitAtlasTo(int viewportHeight);
  size_t size() const { return strings_.size(); }
  // Changes whenever a texture's content that a drawn string used may have changed.
  std::uint64_t generation() const override { return generation_; }
  // fitAtlasTo() then beginFrame().
  void beginText(int viewportHeight) override {
    fitAtlasTo(viewportHeight);
    beginFrame();
  }
  int atlasSize() const { return atlasSize_; }

 private:
  // The bold or the regular face at a pixel size: one open font per file, set to the size
  // asked for (a font per size would keep a face and a glyph cache for each of them, while the
  // strings drawn are cached here anyway).
  _TTF_Font* font(int pixelSize, bool bold);
  struct Entry {
    TextTexture tex;
    bool own = false;  // a texture of its own, not a place in the atlas
    std::int64_t lastUsed = 0;
  };
  // Finds room for w x h texels (border included); false when the atlas is full.
  bool place(int w, int h, int& x, int& y);
  void clear();
  struct Shelf {
    int y = 0, height = 0, used = 0;
  };
  Gl& gl_;
  std::string boldPath_, regularPath_;
  bool ttfStarted_ = false;
  struct Face {
    _TTF_Font* font = nullptr;
    bool opened = false;  // tried: a failure is remembered, so it is not retried every frame
    int size = 0;         // the pixel size it is set to, 0 when unknown
  };
  Face faces_[2];  // [bold]; the regular face is the bold one when both are the same file
  std::map<std::tuple<std::string, int, bool>, Entry> strings_;
  std::int64_t frame_ = 0;
  GLuint atlas_ = 0;
  std::vector<Shelf> shelves_;
  int atlasSize_ = kFirstAtlasSize;
  bool full_ = false;         // a string found no room this frame
  bool startedEmpty_ = true;  // this frame began with nothing in the atlas
  bool atlasMade_ = false;    // the atlas's side has been used
  std::uint64_t generation_ = 0;
};

}  // namespace fe
