// String textures from SDL2_ttf, uploaded once and reused while they keep being drawn.
#include "frontend/text_cache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdlib>
#include <filesystem>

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
    if (e.tex.texture) gl_.glDeleteTextures(1, &e.tex.texture);
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttfStarted_) TTF_Quit();
}

_TTF_Font* TextCache::font(int pixelSize, bool bold) {
  auto key = std::make_pair(pixelSize, bold);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), pixelSize);
  fonts_[key] = f;  // a failure is remembered too, so it is not retried every frame
  return f;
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
  gl_.glGenTextures(1, &e.tex.texture);
  gl_.glBindTexture(GL_TEXTURE_2D, e.tex.texture);
  gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl_.glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
  gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   rgba->pixels);
  gl_.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  e.tex.width = rgba->w;
  e.tex.height = rgba->h;
  SDL_FreeSurface(rgba);
  return e.tex;
}

void TextCache::endFrame() {
  ++frame_;
  constexpr std::int64_t kKeepFrames = 120;
  for (auto it = strings_.begin(); it != strings_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      if (it->second.tex.texture) gl_.glDeleteTextures(1, &it->second.tex.texture);
      it = strings_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace fe
