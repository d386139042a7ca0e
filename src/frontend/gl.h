// The OpenGL entry points the renderer uses, loaded at run time through SDL.
#pragma once

#include <GL/glcorearb.h>

#include <string>

namespace fe {

// Every GL function the front end calls; X(name, type) for the loader and the table below.
#define FE_GL_FUNCTIONS(X)                                       \
  X(glGetString, PFNGLGETSTRINGPROC)                             \
  X(glGetError, PFNGLGETERRORPROC)                               \
  X(glViewport, PFNGLVIEWPORTPROC)                               \
  X(glScissor, PFNGLSCISSORPROC)                                 \
  X(glClearColor, PFNGLCLEARCOLORPROC)                           \
  X(glClear, PFNGLCLEARPROC)                                     \
  X(glColorMask, PFNGLCOLORMASKPROC)                             \
  X(glEnable, PFNGLENABLEPROC)                                   \
  X(glDisable, PFNGLDISABLEPROC)                                 \
  X(glBlendFunc, PFNGLBLENDFUNCPROC)                             \
  X(glCullFace, PFNGLCULLFACEPROC)                               \
  X(glBlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC)             \
  X(glDepthFunc, PFNGLDEPTHFUNCPROC)                             \
  X(glDepthMask, PFNGLDEPTHMASKPROC)                             \
  X(glGenBuffers, PFNGLGENBUFFERSPROC)                           \
  X(glDeleteBuffers, PFNGLDELETEBUFFERSPROC)                     \
  X(glBindBuffer, PFNGLBINDBUFFERPROC)                           \
  X(glBufferData, PFNGLBUFFERDATAPROC)                           \
  X(glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC)                 \
  X(glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)           \
  X(glBindVertexArray, PFNGLBINDVERTEXARRAYPROC)                 \
  X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)         \
  X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
  X(glCreateShader, PFNGLCREATESHADERPROC)                       \
  X(glDeleteShader, PFNGLDELETESHADERPROC)                       \
  X(glShaderSource, PFNGLSHADERSOURCEPROC)                       \
  X(glCompileShader, PFNGLCOMPILESHADERPROC)                     \
  X(glGetShaderiv, PFNGLGETSHADERIVPROC)                         \
  X(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)               \
  X(glCreateProgram, PFNGLCREATEPROGRAMPROC)                     \
  X(glDeleteProgram, PFNGLDELETEPROGRAMPROC)                     \
  X(glAttachShader, PFNGLATTACHSHADERPROC)                       \
  X(glBindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC)           \
  X(glLinkProgram, PFNGLLINKPROGRAMPROC)                         \
  X(glGetProgramiv, PFNGLGETPROGRAMIVPROC)                       \
  X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)             \
  X(glUseProgram, PFNGLUSEPROGRAMPROC)                           \
  X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)           \
  X(glUniform1i, PFNGLUNIFORM1IPROC)                             \
  X(glUniform1f, PFNGLUNIFORM1FPROC)                             \
  X(glUniform2f, PFNGLUNIFORM2FPROC)                             \
  X(glUniform3f, PFNGLUNIFORM3FPROC)                             \
  X(glUniform4f, PFNGLUNIFORM4FPROC)                             \
  X(glUniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC)               \
  X(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)               \
  X(glDrawArrays, PFNGLDRAWARRAYSPROC)                           \
  X(glDrawElementsInstanced, PFNGLDRAWELEMENTSINSTANCEDPROC)     \
  X(glVertexAttribDivisor, PFNGLVERTEXATTRIBDIVISORPROC)         \
  X(glBufferSubData, PFNGLBUFFERSUBDATAPROC)                     \
  X(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)                 \
  X(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)           \
  X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                 \
  X(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC)       \
  X(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC)   \
  X(glTexSubImage2D, PFNGLTEXSUBIMAGE2DPROC)                     \
  X(glGenTextures, PFNGLGENTEXTURESPROC)                         \
  X(glDeleteTextures, PFNGLDELETETEXTURESPROC)                   \
  X(glBindTexture, PFNGLBINDTEXTUREPROC)                         \
  X(glActiveTexture, PFNGLACTIVETEXTUREPROC)                     \
  X(glTexImage2D, PFNGLTEXIMAGE2DPROC)                           \
  X(glTexParameteri, PFNGLTEXPARAMETERIPROC)                     \
  X(glPixelStorei, PFNGLPIXELSTOREIPROC)                         \
  X(glReadPixels, PFNGLREADPIXELSPROC)                           \
  X(glReadBuffer, PFNGLREADBUFFERPROC)                           \
  X(glFinish, PFNGLFINISHPROC)                                   \
  X(glFlush, PFNGLFLUSHPROC)                                     \
  X(glFenceSync, PFNGLFENCESYNCPROC)                             \
  X(glClientWaitSync, PFNGLCLIENTWAITSYNCPROC)                   \
  X(glDeleteSync, PFNGLDELETESYNCPROC)

// A table of loaded GL functions. One per context; the renderer owns it.
struct Gl {
// Turns one list entry into one member: X(glClear, PFNGLCLEARPROC) becomes PFNGLCLEARPROC glClear
// = nullptr; so a call reads gl.glClear(...). The semicolon belongs to the macro because the list
// puts nothing between its entries. The member's name must be the exact GL name, since the loader
// turns the same token into the string it looks up.
#define FE_GL_MEMBER(name, type) type name = nullptr;
  // Members and loader both expand this one list, so a function added there gets its pointer and
  // its lookup together, and neither can be forgotten. Each pointer is null until load has reached
  // it, and calling through a null one is undefined, so load must return true before anything
  // draws. Since load fails on the first null, every listed function is required, even one that is
  // seldom called. FrameSubmitter holds this table by reference and calls through it in its
  // destructor, so the table must outlive the submitter. The list macro stays defined after this
  // struct because gl.cpp expands it again.
  FE_GL_FUNCTIONS(FE_GL_MEMBER)
#undef FE_GL_MEMBER
  bool es = false;  // an OpenGL ES 3.0 context (shaders get the "300 es" header)

  // Fills the table from the current context; on failure names the first missing function.
  bool load(std::string& error);
  // The first line of every shader for this context.
  const char* shaderHeader() const;
};

}  // namespace fe
