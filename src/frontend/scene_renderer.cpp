// The frame: built from the world, composed over the backdrop, submitted to GL.
#include "frontend/scene_renderer.h"

#include "frontend/mesh_builder.h"

namespace fe {

// Turns a world into a drawn frame in two steps that can be run apart. create() hands out a
// renderer only after init() has loaded the mesh cuts into both builder and submitter and set up
// text. prepare() then has the builder fill the next frame and reports whether it changed, and
// submit() composes that frame and draws it. The submitted_ flag joins the two: prepare() clears
// it, and submit() draws only while it is clear.
std::unique_ptr<SceneRenderer> SceneRenderer::create(Gl& gl, const RendererOptions& options,
                                                     std::string& error) {
  std::unique_ptr<SceneRenderer> r(new SceneRenderer(gl));
  if (!r->init(options, error)) return nullptr;
  return r;
}

SceneRenderer::~SceneRenderer() {
  // The builder holds a plain pointer to the text cache, so it is cleared before the cache goes.
  builder_.setText(nullptr);
  text_.reset();
}

bool SceneRenderer::init(const RendererOptions& options, std::string& error) {
  if (!submitter_.init(error)) return false;
  // Every mesh in each of its cuts, finest first, numbered alike in builder and submitter.
  for (const eng::Mesh mesh : allMeshes()) {
    const int details = meshDetails(mesh);
    for (int detail = 0; detail < details; ++detail) {
      MeshData data = buildMesh(mesh, detail);
      if (!submitter_.addCut(data, error)) {
        error = std::string(eng::meshName(mesh)) + ": " + error;
        return false;
      }
      MeshCut cut;
      cut.mesh = mesh;
      // Only the finest cut carries the count: a mesh with three cuts is recorded as 3, 0, 0.
      cut.details = detail == 0 ? details : 0;
      cut.lowestUpFace = lowestUpFace(data);
      cut.boundsMin = data.boundsMin;
      cut.boundsMax = data.boundsMax;
      builder_.addCut(cut);
    }
  }
  builder_.setBackdropTexture(submitter_.backdropTexture());
  std::string bold = findFontPath(options.fontPath, true);
  // A font path given in the options serves both weights; without one, the regular face is looked
  // up separately.
  std::string regular = options.fontPath.empty() ? findFontPath("", false) : bold;
  text_ = std::make_unique<TextCache>(gl_, bold, regular);
  builder_.setText(text_.get());
  return true;
}

void SceneRenderer::draw(const eng::World& world, int drawableWidth, int drawableHeight) {
  prepare(world, drawableWidth, drawableHeight);
  submit();
}

bool SceneRenderer::prepare(const eng::World& world, int drawableWidth, int drawableHeight) {
  submitted_ = false;
  return builder_.build(world, drawableWidth, drawableHeight, stats_);
}

void SceneRenderer::submit() {
  // A second call for the same prepared frame draws nothing.
  if (submitted_) return;
  submitted_ = true;
  const FrameData& f = builder_.frame();
  Composition c;
  if (f.viewport.width > 0 && f.viewport.height > 0)
    c = compositor_.compose(f, builder_.batch(), builder_.still());
  submitter_.submit(f, {builder_.batch(), builder_.lifted(), builder_.still()}, c, stats_);
}

}  // namespace fe
