// Mesh shading: glossy, matte, charred with moving embers, glowing.
#include "frontend/mesh_shader.h"

#include "engine/render.h"

namespace fe {
namespace {

// Holds the GLSL text for drawing instanced meshes and puts the fragment stage together from
// pieces. The vertex stage builds a model matrix from the per-instance axes and position, turns
// the normal by its own matrix, and passes colours and style on flat. The fragment head picks the
// base colour by slot, comparing against 0.5 and 1.5 because the slot arrives as an interpolated
// float. One style block then sets c, and a closing line writes it out. No text here has a GLSL
// version line, so one has to go in front before compiling.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aSlot;
layout(location = 3) in vec3 iAxisX;
layout(location = 4) in vec3 iAxisY;
layout(location = 5) in vec3 iAxisZ;
layout(location = 6) in vec3 iPosition;
layout(location = 7) in vec3 iNormalX;
layout(location = 8) in vec3 iNormalY;
layout(location = 9) in vec3 iNormalZ;
layout(location = 10) in vec4 iColor0;
layout(location = 11) in vec4 iColor1;
layout(location = 12) in vec2 iStyle;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vLocal;
out float vSlot;
flat out vec4 vColor0;
flat out vec4 vColor1;
flat out vec2 vStyle;
void main() {
  mat4 model = mat4(vec4(iAxisX, 0.0), vec4(iAxisY, 0.0), vec4(iAxisZ, 0.0), vec4(iPosition, 1.0));
  vNormal = mat3(iNormalX, iNormalY, iNormalZ) * aNormal;
  vLocal = aPos;
  vSlot = aSlot;
  vColor0 = iColor0;
  vColor1 = iColor1;
  vStyle = iStyle;
  gl_Position = uViewProj * model * vec4(aPos, 1.0);
}
)";

// Slot 2 is the match head: slot 0's colour in shade.
const char* kMeshFragmentHead = R"(
in vec3 vNormal;
in vec3 vLocal;
in float vSlot;
flat in vec4 vColor0;
flat in vec4 vColor1;
flat in vec2 vStyle;
uniform float uTime;
uniform vec3 uLight;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  vec4 base = vSlot < 0.5 ? vColor0 : (vSlot < 1.5 ? vColor1 : vec4(vColor0.rgb * 0.55, vColor0.a));
  float diffuse = max(dot(n, uLight), 0.0);
  vec3 c;
)";

// In eng::Shading order.
const char* const kMeshStyleCode[eng::kShadingCount] = {
    // glossy
    R"(vec3 h = normalize(uLight + vec3(0.0, 1.0, 0.0));
    float specular = pow(max(dot(n, h), 0.0), 40.0);
    c = base.rgb * (0.42 + 0.7 * diffuse) + vec3(0.55) * specular * (vSlot > 1.5 ? 0.5 : 1.0);)",
    // matte
    "c = base.rgb * (0.62 + 0.45 * diffuse);",
    // charred
    R"(float n = 0.5 + 0.5 * sin(vLocal.x * 9.0 + uTime * 4.0) * sin(vLocal.z * 7.0 - uTime * 3.0 + vLocal.x * 5.0);
    float pulse = 0.7 + 0.3 * sin(uTime * 11.0 + vLocal.x * 3.0);
    vec3 char = vec3(0.1, 0.085, 0.08) * (0.6 + 0.6 * diffuse);
    vec3 ember = vec3(1.0, 0.42, 0.08) * smoothstep(0.5, 1.0, n) * pulse;
    c = char + ember + vec3(0.18, 0.04, 0.0) * pulse;
    base.a = max(base.a, 1.0);)",
    // glowing
    "c = base.rgb * (0.9 + 0.4 * diffuse) + vec3(0.35) * pow(max(n.y, 0.0), 6.0);",
};

// The floors' depth alone, under a backdrop that already shows them.
const char* kDepthFragment = R"(
void main() {
}
)";

}  // namespace

const char* meshVertexShader() {
  return kMeshVertex;
}

// shading indexes the style table directly, so it must be from 0 to kShadingCount - 1.
std::string meshFragmentShader(int shading) {
  // The braces give the style its own scope: the charred style declares a float n, which would
  // clash with the head's vec3 n in the same scope. Each style must assign c, which the head only
  // declares.
  return std::string(kMeshFragmentHead) + "  {\n    " + kMeshStyleCode[shading] +
         "\n  }\n  fragColor = vec4(c, base.a);\n}\n";
}

const char* depthFragmentShader() {
  return kDepthFragment;
}

}  // namespace fe
