// String textures from SDL2_ttf, packed into the atlas once and reused while they keep being
// drawn.
#include "frontend/text_cache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fe {

std::string findFontPath(const std::string& explicitPath, bool bold) {
  std::error_code ec;
  if (!explicitPath.empty() && std::filesystem::is_regular_file(explicitPath, ec))
    return explicitPath;
  if (const char* env = std::getenv("MATCHFIRE_FONT"))
    if (*env && std::filesystem::is_regular_file(env, ec)) return env;
  const char* dejavu = bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                            : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (std::filesystem::is_regular_file(dejavu, ec)) return dejavu;
  return "";
}

TextCache::TextCache(Gl& gl, std::string boldPath, std::string regularPath)
    : gl_(gl), boldPath_(std::move(boldPath)), regularPath_(std::move(regularPath)) {
  if (regularPath_.empty()) regularPath_ = boldPath_;
  if (!boldPath_.empty()) {
    if (TTF_Init() == 0)
      ttfStarted_ = true;
    else
      boldPath_.clear();
  }
}

TextCache::~TextCache() {
  for (auto& [key, e] : strings_)
    if (e.own && e.tex.texture) gl_.glDeleteTextures(1, &e.tex.texture);
  if (atlas_) gl_.glDeleteTextures(1, &atlas_);
  for (Face& f : faces_)
    if (f.font) TTF_CloseFont(f.font);
  if (ttfStarted_) TTF_Quit();
}

_TTF_Font* TextCache::font(int pixelSize, bool bold) {
  Face& f = faces_[bold || regularPath_ == boldPath_ ? 1 : 0];
  if (!f.opened) {
    f.opened = true;
    f.font = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), pixelSize);
    f.size = f.font ? pixelSize : 0;
    return f.font;
  }
  if (!f.font) return nullptr;
  if (f.size != pixelSize) {
    if (TTF_SetFontSize(f.font, pixelSize) != 0) {
      f.size = 0;
      return nullptr;
    }
    f.size = pixelSize;
  }
  return f.font;
}

TextTexture TextCache::get(const std::string& text, int pixelSize, bool bold) {
  if (text.empty() || !available()) return {};
  if (pixelSize < 4) pixelSize = 4;
  if (pixelSize > 400) pixelSize = 400;
  auto key = std::make_tuple(text, pixelSize, bold);
  auto it = strings_.find(key);
  if (it != strings_.end()) {
    it->second.lastUsed = frame_;
    return it->second.tex;
  }
  Entry& e = strings_[key];
  e.lastUsed = frame_;
  TTF_Font* f = font(pixelSize, bold);
  if (!f) return {};
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = text.find('\n') != std::string::npos
                       ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, 0)
                       : TTF_RenderUTF8_Blended(f, text.c_str(), white);
  if (!s) return {};
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  if (!rgba) return {};
  const int w = rgba->w, h = rgba->h;
  if (w <= 0 || h <= 0) {
    SDL_FreeSurface(rgba);
    return {};
  }
  // The string with a border of its own edge texels around it.
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(w + 2) * (h + 2));
  for (int y = 0; y < h + 2; ++y) {
    const auto* row = static_cast<const std::uint32_t*>(rgba->pixels) +
                      static_cast<std::size_t>(std::clamp(y - 1, 0, h - 1)) * (rgba->pitch / 4);
    for (int x = 0; x < w + 2; ++x)
      texels[static_cast<std::size_t>(y) * (w + 2) + x] = row[std::clamp(x - 1, 0, w - 1)];
  }
  SDL_FreeSurface(rgba);
  auto setFiltering = [&] {
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  };
  gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  int x = 0, y = 0;
  if (place(w + 2, h + 2, x, y)) {
    if (!atlas_) {
      atlasMade_ = true;
      // Texels between strings are never read: filtering stays inside a string's border.
      gl_.glGenTextures(1, &atlas_);
      gl_.glBindTexture(GL_TEXTURE_2D, atlas_);
      gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlasSize_, atlasSize_, 0, GL_RGBA,
                       GL_UNSIGNED_BYTE, nullptr);
      setFiltering();
    }
    gl_.glBindTexture(GL_TEXTURE_2D, atlas_);
    gl_.glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w + 2, h + 2, GL_RGBA, GL_UNSIGNED_BYTE,
                        texels.data());
    const float k = 1.0f / static_cast<float>(atlasSize_);
    e.tex = {atlas_,
             w,
             h,
             static_cast<float>(x + 1) * k,
             static_cast<float>(y + 1) * k,
             static_cast<float>(x + 1 + w) * k,
             static_cast<float>(y + 1 + h) * k};
    return e.tex;
  }
  // No room: a texture of its own (border included, so the string's place is the same). A
  // string that no atlas could hold never asks for a new packing.
  if (w + 2 <= kMaxAtlasSize && h + 2 <= kMaxAtlasSize) full_ = true;
  e.own = true;
  gl_.glGenTextures(1, &e.tex.texture);
  gl_.glBindTexture(GL_TEXTURE_2D, e.tex.texture);
  gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w + 2, h + 2, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   texels.data());
  setFiltering();
  e.tex.width = w;
  e.tex.height = h;
  e.tex.u0 = 1.0f / static_cast<float>(w + 2);
  e.tex.v0 = 1.0f / static_cast<float>(h + 2);
  e.tex.u1 = static_cast<float>(w + 1) / static_cast<float>(w + 2);
  e.tex.v1 = static_cast<float>(h + 1) / static_cast<float>(h + 2);
  return e.tex;
}

bool TextCache::place(int w, int h, int& x, int& y) {
  if (w > atlasSize_ || h > atlasSize_) return false;
  // A shelf of about the string's height with room left on it, else a new shelf below.
  for (Shelf& s : shelves_)
    if (s.height >= h && s.height <= h + h / 4 + 2 && atlasSize_ - s.used >= w) {
      x = s.used;
      y = s.y;
      s.used += w;
      return true;
    }
  int top = shelves_.empty() ? 0 : shelves_.back().y + shelves_.back().height;
  if (atlasSize_ - top < h) return false;
  shelves_.push_back({top, h, w});
  x = 0;
  y = top;
  return true;
}

void TextCache::clear() {
  for (auto& [key, e] : strings_)
    if (e.own && e.tex.texture) gl_.glDeleteTextures(1, &e.tex.texture);
  strings_.clear();
  shelves_.clear();
  full_ = false;
  ++generation_;
}

void TextCache::fitAtlasTo(int viewportHeight) {
  if (atlasMade_ || viewportHeight <= 0) return;
  atlasSize_ = viewportHeight <= kSmallViewport ? kFirstAtlasSize / 2 : kFirstAtlasSize;
}

void TextCache::beginFrame() {
  ++frame_;
  if (full_) {
    // What one frame draws did not fit even into an empty atlas: a larger one.
    bool grow = startedEmpty_ && atlasSize_ < kMaxAtlasSize;
    clear();  // everything drawn from now on is packed again, densely
    if (grow) {
      if (atlas_) gl_.glDeleteTextures(1, &atlas_);
      atlas_ = 0;
      atlasSize_ *= 2;
      atlasMade_ = true;  // grown for what was drawn: no viewport takes it back
    }
    startedEmpty_ = true;
    return;
  }
  constexpr std::int64_t kKeepFrames = 120;
  for (auto it = strings_.begin(); it != strings_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      // An atlas place is not reused before the atlas is packed again: nothing drawn changes.
      if (it->second.own) {
        if (it->second.tex.texture) gl_.glDeleteTextures(1, &it->second.tex.texture);
        ++generation_;
      }
      it = strings_.erase(it);
    } else {
      ++it;
    }
  }
  startedEmpty_ = shelves_.empty();
}

}  // namespace fe
