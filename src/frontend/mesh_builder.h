// Procedural meshes of every eng::Mesh: floor tile, match stick, indicator dot, burn segment,
// cube and flat quad.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render.h"

namespace fe {

// Which colour a vertex takes: material slot 0, slot 1, or slot 0 darkened (the match head).
enum class Slot { Front = 0, Side = 1, Head = 2 };

struct MeshVertex {
  eng::Vec3 position;
  eng::Vec3 normal;
  float slot = 0;
};

struct MeshData {
  std::vector<MeshVertex> vertices;  // plain triangles
  eng::Vec3 boundsMin, boundsMax;
};

// Every mesh is a unit shape centred on its origin (the floor tile hangs below y = 0 so its
// top is the object's position); the renderer's meshScale gives its size in local units,
// e.g. a stick of {2, 0.4, 0.4} or a floor tile of {2.3, 0.2, 2.3}. The stick lies along
// local x with its head at +x.
// The stick's head: its centre along x and its top in y (the mark's place), and its width
// across the stick, all in the mesh's unit.
constexpr float kStickHeadX = 0.33f;
constexpr float kStickHeadTop = 0.65f;
constexpr float kStickHeadWidth = 1.9f;
// The mesh of a renderer's eng::Mesh. Detail 0 is the finest cut of the shape; a mesh may have
// coarser ones (1, 2, ...) for when it is drawn small.
MeshData buildMesh(eng::Mesh mesh, int detail = 0);
// How many cuts a mesh has (1 for most).
int meshDetails(eng::Mesh mesh);
// The farthest a coarser cut's outline may stray from the true shape's, in screen pixels.
constexpr float kMaxOutlineError = 0.25f;
// The coarsest cut whose outline stays within kMaxOutlineError of the true shape when one unit
// of the mesh's x and z spans the given screen pixels (0 when even the finest strays more).
int meshDetailFor(eng::Mesh mesh, float unitPixelsX, float unitPixelsZ);
// Every mesh, in a fixed order.
const std::vector<eng::Mesh>& allMeshes();

// The lowest y of any triangle that faces upwards (its outward side has a normal with y > 0,
// not just a face seen edge-on); 0 for a mesh with none.
float lowestUpFace(const MeshData& mesh);

// A mesh's triangles as indices into its distinct vertices: a vertex that several triangles
// share is shaded once, not once per triangle. Triangles keep their order.
struct IndexedMesh {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;  // three per triangle
};
// Merges vertices that are equal bit for bit (at most 65,536 distinct ones are kept apart).
IndexedMesh indexMesh(const MeshData& mesh);

}  // namespace fe
