// Shader compilation with the version header chosen for the context (3.3 core or ES 3.0).
#include "frontend/shader.h"

#include <vector>

namespace fe {
namespace {

// The driver's message for a failed shader or program, from its matching log getters.
template <class GetIv, class GetLog>
std::string infoLog(GLuint id, GetIv getIv, GetLog getLog) {
  GLint len = 0;
  getIv(id, GL_INFO_LOG_LENGTH, &len);
  // GL's length counts the closing zero. At least one zeroed char is kept, so an empty log still
  // reads as an empty string.
  std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
  getLog(id, static_cast<GLsizei>(log.size()), nullptr, log.data());
  return log.data();
}

GLuint compile(const Gl& gl, GLenum type, const char* body, std::string& error) {
  GLuint s = gl.glCreateShader(type);
  // The header goes first because GLSL wants the version line ahead of the code. The null lengths
  // below tell GL that both strings end in a zero.
  const char* parts[2] = {gl.shaderHeader(), body};
  gl.glShaderSource(s, 2, parts, nullptr);
  gl.glCompileShader(s);
  GLint ok = 0;
  gl.glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
            " shader: " + infoLog(s, gl.glGetShaderiv, gl.glGetShaderInfoLog);
    gl.glDeleteShader(s);
    // GL never gives a shader the name 0, so callers can test for it as failure.
    return 0;
  }
  return s;
}

}  // namespace

GLuint buildProgram(const Gl& gl, const char* vertexBody, const char* fragmentBody,
                    std::string& error) {
  GLuint vs = compile(gl, GL_VERTEX_SHADER, vertexBody, error);
  if (!vs) return 0;
  GLuint fs = compile(gl, GL_FRAGMENT_SHADER, fragmentBody, error);
  if (!fs) {
    // The vertex shader has already compiled here and would leak if only the fragment shader's
    // failure were reported.
    gl.glDeleteShader(vs);
    return 0;
  }
  GLuint p = gl.glCreateProgram();
  gl.glAttachShader(p, vs);
  gl.glAttachShader(p, fs);
  gl.glLinkProgram(p);
  // An attached shader is only marked for deletion and goes when the program does, so this one
  // place covers both link outcomes.
  gl.glDeleteShader(vs);
  gl.glDeleteShader(fs);
  GLint ok = 0;
  gl.glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    error = "shader link: " + infoLog(p, gl.glGetProgramiv, gl.glGetProgramInfoLog);
    gl.glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace fe
