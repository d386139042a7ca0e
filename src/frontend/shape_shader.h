// The shape shader's text: one vertex stage, and a fragment stage put together for the shapes a
// run draws.
#pragma once

#include <string>

#include "frontend/quad2d.h"

namespace fe {

// The vertex stage every shape shader shares.
const char* shapeVertexShader();
// The shapes whose shader a run of these shapes is drawn with. A run of several shapes takes
// the cheap ones and the texture along with its own: the interface's mixes then share one
// shader instead of one each, and every shader the driver has compiled stays in memory (on
// llvmpipe about half a MiB each), for a few more arithmetic steps a pixel. Round rects alone
// (the sticks' shadows, plain panels) take them too: a frame with any interface builds that
// shader anyway. No shape at all takes every shape.
unsigned shaderShapesFor(unsigned shapes);
// The fragment stage for a set of shapes: a software rasteriser runs every branch of a shader
// for every pixel, so a run of one shape gets a shader with no branch at all.
std::string shapeFragmentShader(unsigned shapes);

}  // namespace fe
