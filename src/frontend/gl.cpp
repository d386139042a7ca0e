// Loads the GL function table through SDL_GL_GetProcAddress.
#include "frontend/gl.h"

#include <SDL2/SDL.h>

namespace fe {

// Entries are looked up in list order, and the first null ends the load, leaving later members as
// they were.
bool Gl::load(std::string& error) {
#define FE_GL_LOAD(name, type)                                 \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name)); \
  if (!name) {                                                 \
    error = "OpenGL function " #name " is missing";            \
    return false;                                              \
  }
  FE_GL_FUNCTIONS(FE_GL_LOAD)
#undef FE_GL_LOAD
  return true;
}

const char* Gl::shaderHeader() const {
  // GLSL ES fragment shaders have no default float precision, so one is set here; load leaves es
  // alone.
  return es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
}

}  // namespace fe
