// A frame as the frame builder reads it from the world and the submitter draws it: mesh
// instances in runs, and what the last frame drew.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "frontend/viewport.h"

namespace fe {

// What the last frame drew, for tests and the log.
struct RenderStats {
  int meshes = 0;    // mesh instances
  int meshRuns = 0;  // instanced draws of them
  int shadows = 0;
  int particles = 0;
  int images = 0;
  int texts = 0;
  int toggles = 0;
  int drawCalls = 0;  // GL draw calls of the last submitted frame, all passes
  bool camera = false;
  bool floorsBaked = false;      // the floors were shown from the backdrop, not drawn
  bool floorDepth = false;       // and drawn into the depth buffer alone
  bool shadowsBaked = false;     // the sticks' shadows were shown from the backdrop too
  bool backgroundDrawn = false;  // the background was drawn into the frame, not shown from it
};

// Floats per mesh instance: axes x, y, z and position (12), normal matrix (9), two colours (8),
// shading and colour number (2).
constexpr int kInstanceFloats = 31;

// Every instance of one mesh cut with one shading in one pass, drawn in one call.
struct MeshRun {
  int mesh = 0;   // the cut, in the order the cuts were given to builder and submitter
  int style = 0;  // the instances' eng::Shading
  int first = 0;  // first instance in the frame's instance list
  int count = 0;
  // Every instance fully opaque: drawn without blending, and in the sticks' pass without the
  // faces turned away from the camera, which the nearer faces hide anyway.
  bool opaque = true;
  bool cull = false;
  bool operator==(const MeshRun&) const = default;
};

// Everything a frame draws apart from its shape batches.
struct FrameData {
  int drawableW = 0, drawableH = 0;
  Letterbox viewport;
  float deviceW = 1080, deviceH = 1920;  // the device screen the frame is laid out on
  eng::Color background;
  bool camera = false;
  float viewProj[16] = {};
  float time = 0;                // 0 unless an instance's look moves with time
  std::vector<float> instances;  // kInstanceFloats each
  std::vector<MeshRun> runs;
  int floorRuns = 0;                                 // runs[0, floorRuns) are the floor pass
  int batchBeforeFloors = 0, batchBeforeSticks = 0;  // shape runs drawn before each pass
  std::uint64_t textGeneration = 0;
  // The floors' depth can hide part of the sticks' pass: something there is translucent,
  // tilted, or has a face turned to the camera below the floors' top.
  bool floorsHide = true;
  bool operator==(const FrameData&) const;
};

}  // namespace fe
