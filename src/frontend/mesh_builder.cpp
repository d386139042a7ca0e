// Builds the meshes as triangle lists with per-face slots, so one draw colours both materials.
#include "frontend/mesh_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

namespace fe {
namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
  MeshData mesh;
  void tri(eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 na, eng::Vec3 nb, eng::Vec3 nc,
           Slot s) {
    float f = static_cast<float>(s);
    mesh.vertices.push_back({a, na, f});
    mesh.vertices.push_back({b, nb, f});
    mesh.vertices.push_back({c, nc, f});
  }
  void quad(eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 d, eng::Vec3 na, eng::Vec3 nb,
            eng::Vec3 nc, eng::Vec3 nd, Slot s) {
    tri(a, b, c, na, nb, nc, s);
    tri(a, c, d, na, nc, nd, s);
  }
  MeshData finish() {
    eng::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (auto& v : mesh.vertices) {
      lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
            std::min(lo.z, v.position.z)};
      hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
            std::max(hi.z, v.position.z)};
    }
    mesh.boundsMin = lo;
    mesh.boundsMax = hi;
    return std::move(mesh);
  }
};

// A rounded rectangle outline (counter-clockwise from +u) with outward normals, in a 2D plane.
struct Outline {
  std::vector<eng::Vec2> points, normals;
};
Outline roundedRect(float halfU, float halfV, float radius, int segmentsPerCorner) {
  Outline o;
  const eng::Vec2 centres[4] = {{halfU - radius, halfV - radius},
                                {-(halfU - radius), halfV - radius},
                                {-(halfU - radius), -(halfV - radius)},
                                {halfU - radius, -(halfV - radius)}};
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i <= segmentsPerCorner; ++i) {
      float a = (static_cast<float>(c) + static_cast<float>(i) / segmentsPerCorner) * kPi / 2;
      eng::Vec2 n{std::cos(a), std::sin(a)};
      o.points.push_back(centres[c] + n * radius);
      o.normals.push_back(n);
    }
  return o;
}

// A bar along x with a rounded cross-section in (y, z). Faces looking mostly up take the
// front slot, the rest the side slot; the two end caps take the front slot.
void extrudeBar(Builder& b, float x0, float x1, float half, float radius, bool caps) {
  Outline o = roundedRect(half, half, radius, 4);  // u = y, v = z
  size_t n = o.points.size();
  for (size_t i = 0; i < n; ++i) {
    size_t j = (i + 1) % n;
    eng::Vec2 p = o.points[i], q = o.points[j], np = o.normals[i], nq = o.normals[j];
    float upness = (np.x + nq.x) * 0.5f;
    Slot s = upness > 0.7f ? Slot::Front : Slot::Side;
    eng::Vec3 a{x0, p.x, p.y}, bb{x1, p.x, p.y}, c{x1, q.x, q.y}, d{x0, q.x, q.y};
    eng::Vec3 na{0, np.x, np.y}, nc{0, nq.x, nq.y};
    b.quad(a, bb, c, d, na, na, nc, nc, s);
  }
  if (!caps) return;
  for (float x : {x0, x1}) {
    eng::Vec3 nrm{x < x1 ? -1.0f : 1.0f, 0, 0};
    for (size_t i = 0; i < n; ++i) {
      size_t j = (i + 1) % n;
      b.tri({x, 0, 0}, {x, o.points[i].x, o.points[i].y}, {x, o.points[j].x, o.points[j].y}, nrm,
            nrm, nrm, Slot::Front);
    }
  }
}

void ellipsoid(Builder& b, eng::Vec3 c, eng::Vec3 r, Slot s, int rings = 10, int sectors = 16) {
  auto at = [&](int i, int j, eng::Vec3& p, eng::Vec3& n) {
    float th = kPi * static_cast<float>(i) / rings;
    float ph = 2 * kPi * static_cast<float>(j) / sectors;
    eng::Vec3 u{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
    p = c + eng::mul(u, r);
    n = eng::Vec3{u.x / r.x, u.y / r.y, u.z / r.z}.normalized();
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < sectors; ++j) {
      eng::Vec3 p[4], n[4];
      at(i, j, p[0], n[0]);
      at(i + 1, j, p[1], n[1]);
      at(i + 1, j + 1, p[2], n[2]);
      at(i, j + 1, p[3], n[3]);
      b.quad(p[0], p[1], p[2], p[3], n[0], n[1], n[2], n[3], s);
    }
}

MeshData floorTile() {
  Builder b;
  const float half = 0.5f, bevel = 0.03f;
  Outline top = roundedRect(half - bevel, half - bevel, 0.045f, 5);  // u = x, v = z
  Outline bottom = roundedRect(half, half, 0.045f + bevel, 5);
  eng::Vec3 up{0, 1, 0};
  size_t n = top.points.size();
  auto bev = [&](size_t k) {
    return eng::Vec3{bottom.normals[k].x, 0.6f, bottom.normals[k].y}.normalized();
  };
  for (size_t i = 0; i < n; ++i) {
    size_t j = (i + 1) % n;
    b.tri({0, 0, 0}, {top.points[i].x, 0, top.points[i].y}, {top.points[j].x, 0, top.points[j].y},
          up, up, up, Slot::Front);
    b.quad({top.points[i].x, 0, top.points[i].y}, {bottom.points[i].x, -1, bottom.points[i].y},
           {bottom.points[j].x, -1, bottom.points[j].y}, {top.points[j].x, 0, top.points[j].y},
           bev(i), bev(i), bev(j), bev(j), Slot::Front);
  }
  return b.finish();
}

// The stick head's cuts, finest first: rings and sectors of its ellipsoid. Every cut has a ring
// of vertices on the equator (the outline seen from above) and sectors in fours (the widest
// points stay where they are). The body keeps its one cut: coarser corners would shade its
// long edges differently.
struct RoundCut {
  int rings, sectors;
};
constexpr RoundCut kStickCuts[] = {{10, 16}, {6, 12}, {4, 8}};
constexpr int kStickDetails = static_cast<int>(sizeof kStickCuts / sizeof kStickCuts[0]);
// The head's radii in the stick's unit: the outline seen from above is an ellipse of 0.1 x 0.64.
constexpr float kHeadRadiusX = 0.17f, kHeadRadiusZ = kStickHeadWidth / 2;
// The contact indicator's sphere, finest first, by the same rules as the head: a ring on the
// equator in every cut.
constexpr RoundCut kIndicatorCuts[] = {{8, 14}, {6, 12}, {4, 10}};
constexpr int kIndicatorDetails =
    static_cast<int>(sizeof kIndicatorCuts / sizeof kIndicatorCuts[0]);
constexpr float kIndicatorRadius = 0.5f;

MeshData stick(int detail) {
  const RoundCut& cut = kStickCuts[detail];
  Builder b;
  // The head takes the last sixth of the length and bulges well past the body: wide enough for
  // its colour mark to read on a phone.
  const float headX = kStickHeadX;
  extrudeBar(b, -0.5f, headX, 0.5f, 0.28f, true);
  ellipsoid(b, {headX, kStickHeadTop - 0.6f, 0}, {kHeadRadiusX, 0.6f, kHeadRadiusZ}, Slot::Head,
            cut.rings, cut.sectors);
  return b.finish();
}

MeshData burnSegment() {
  Builder b;
  extrudeBar(b, -0.5f, 0.5f, 0.5f, 0.28f, true);
  return b.finish();
}

MeshData indicator(int detail) {
  const RoundCut& cut = kIndicatorCuts[detail];
  Builder b;
  ellipsoid(b, {0, 0, 0}, {kIndicatorRadius, kIndicatorRadius, kIndicatorRadius}, Slot::Front,
            cut.rings, cut.sectors);
  return b.finish();
}

MeshData cube() {
  Builder b;
  const eng::Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a)
    for (float sgn : {-1.0f, 1.0f}) {
      eng::Vec3 n = axes[a] * sgn, u = axes[(a + 1) % 3] * 0.5f, v = axes[(a + 2) % 3] * 0.5f;
      eng::Vec3 c = n * 0.5f;
      b.quad(c - u - v, c + u - v, c + u + v, c - u + v, n, n, n, n, Slot::Front);
    }
  return b.finish();
}

MeshData quadMesh() {
  Builder b;
  eng::Vec3 up{0, 1, 0};
  b.quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, up, up, up, up,
         Slot::Front);
  return b.finish();
}

}  // namespace

const std::vector<eng::Mesh>& allMeshes() {
  static const std::vector<eng::Mesh> meshes{eng::Mesh::Floor,     eng::Mesh::Stick,
                                             eng::Mesh::Indicator, eng::Mesh::Burn,
                                             eng::Mesh::Cube,      eng::Mesh::Quad};
  return meshes;
}

int meshDetails(eng::Mesh mesh) {
  if (mesh == eng::Mesh::Stick) return kStickDetails;
  if (mesh == eng::Mesh::Indicator) return kIndicatorDetails;
  return 1;
}

int meshDetailFor(eng::Mesh mesh, float unitPixelsX, float unitPixelsZ) {
  // The round part that has cuts, and its radii along x and z in the mesh's unit.
  const RoundCut* cuts = nullptr;
  int count = 0;
  float rx = 0, rz = 0;
  if (mesh == eng::Mesh::Stick) {
    cuts = kStickCuts, count = kStickDetails, rx = kHeadRadiusX, rz = kHeadRadiusZ;
  } else if (mesh == eng::Mesh::Indicator) {
    cuts = kIndicatorCuts, count = kIndicatorDetails, rx = rz = kIndicatorRadius;
  } else {
    return 0;
  }
  // A polygon of n sectors strays r (1 - cos(pi / n)) inside a circle of radius r: the coarsest
  // cut that keeps the outline within a quarter pixel of the round one. A shape bigger than the
  // finest cut serves keeps the finest.
  const float r = std::max(std::fabs(unitPixelsX) * rx, std::fabs(unitPixelsZ) * rz);
  for (int d = count - 1; d > 0; --d)
    if (r * (1 - std::cos(kPi / static_cast<float>(cuts[d].sectors))) <= kMaxOutlineError) return d;
  return 0;
}

MeshData buildMesh(eng::Mesh mesh, int detail) {
  switch (mesh) {
    case eng::Mesh::Floor:
      return floorTile();
    case eng::Mesh::Stick:
      return stick(std::clamp(detail, 0, kStickDetails - 1));
    case eng::Mesh::Indicator:
      return indicator(std::clamp(detail, 0, kIndicatorDetails - 1));
    case eng::Mesh::Burn:
      return burnSegment();
    case eng::Mesh::Quad:
      return quadMesh();
    case eng::Mesh::Cube:
      break;
  }
  return cube();
}

float lowestUpFace(const MeshData& mesh) {
  float lowest = 0;
  bool any = false;
  for (std::size_t i = 0; i + 2 < mesh.vertices.size(); i += 3) {
    const MeshVertex &a = mesh.vertices[i], &b = mesh.vertices[i + 1], &c = mesh.vertices[i + 2];
    eng::Vec3 n = eng::cross(b.position - a.position, c.position - a.position);
    // The winding's normal turned to the side the vertex normals give as outward.
    if (eng::dot(n, a.normal + b.normal + c.normal) < 0) n = n * -1.0f;
    const float len = n.length();
    if (len <= 0 || n.y <= 1e-3f * len) continue;  // faces down, or is seen edge-on
    const float y = std::min({a.position.y, b.position.y, c.position.y});
    lowest = any ? std::min(lowest, y) : y;
    any = true;
  }
  return lowest;
}

IndexedMesh indexMesh(const MeshData& mesh) {
  IndexedMesh out;
  std::map<std::array<std::uint32_t, 7>, std::uint16_t> seen;
  out.indices.reserve(mesh.vertices.size());
  for (const MeshVertex& v : mesh.vertices) {
    const float f[7] = {v.position.x, v.position.y, v.position.z, v.normal.x,
                        v.normal.y,   v.normal.z,   v.slot};
    std::array<std::uint32_t, 7> key;
    std::memcpy(key.data(), f, sizeof f);
    auto [it, added] = seen.try_emplace(key, static_cast<std::uint16_t>(out.vertices.size()));
    if (added) {
      if (out.vertices.size() == 0x10000) return {};  // more than 16-bit indices can name
      out.vertices.push_back(v);
    }
    out.indices.push_back(it->second);
  }
  return out;
}

}  // namespace fe
