// Compiling and linking the renderer's small shader programs.
#pragma once

#include <string>

#include "frontend/gl.h"

namespace fe {

// Builds a program from vertex and fragment bodies (the version line is added for the
// context). Returns 0 and fills error with the compiler's log on failure.
GLuint buildProgram(const Gl& gl, const char* vertexBody, const char* fragmentBody,
                    std::string& error);

}  // namespace fe
