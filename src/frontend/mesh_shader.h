// The mesh shader's text: an instanced vertex stage, and one fragment stage per shading.
#pragma once

#include <string>

namespace fe {

// One instance per drawn mesh: its model matrix (three axes and the position), the normal
// matrix, the two slot colours, the shading and the colour number of its side material.
const char* meshVertexShader();
// The fragment stage of one eng::Shading. Every run has one shading, so each has a shader of
// its own: a software rasteriser would otherwise shade every pixel in all four.
std::string meshFragmentShader(int shading);
// The fragment stage that writes depth alone.
const char* depthFragmentShader();

}  // namespace fe
