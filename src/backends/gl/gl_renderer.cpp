// gl_renderer.cpp — making and tearing down the renderer's GL objects, and the frame: gather
// the scene, draw each camera's view, then the UI. The parts are listed in gl_renderer_impl.h.
#include "backends/gl/gl_renderer.h"

#include <algorithm>
#include <functional>

#include "backends/gl/gl_renderer_impl.h"
#include "backends/gl/gl_shaders.h"

namespace flick {

// Sets up what does not depend on the target's size. The framebuffers come from set_target_size(),
// and until that has run render() and present() return without drawing.
GlRenderer::GlRenderer(Engine& engine, const GlRendererOptions& options)
    : engine_(engine), options_(options), impl_(std::make_unique<Impl>(engine, options)) {
  Impl& m = *impl_;
  // GLSL wants the version line before anything else, and ES fragment shaders have no default
  // float precision.
  m.prefix = options.gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  namespace s = gl_shaders;
  // Each is compiled when it first draws (Impl::ready).
  auto sources = [](GlProgram& p, const char* vs, const char* fs) {
    // Only the pointers are kept, so the source strings must outlive the program.
    p.vertex = vs;
    p.fragment = fs;
  };
  sources(m.shadow_program, s::kShadowVertex, s::kShadowFragment);
  sources(m.sky_program, s::kSkyVertex, s::kSkyFragment);
  sources(m.sprite_program, s::kSpriteVertex, s::kSpriteFragment);
  sources(m.ui_program, s::kUiVertex, s::kUiFragment);
  sources(m.fxaa_program, s::kFxaaVertex, s::kFxaaFragment);
  sources(m.upscale_program, s::kUpscaleVertex, s::kUpscaleFragment);
  // The index is cast straight to MeshShape, so the shapes with a built-in mesh must be its first
  // kShapeCount values.
  for (int i = 0; i < kShapeCount; ++i) m.upload_mesh(m.meshes[i], make_mesh(static_cast<MeshShape>(i)));
  glGenVertexArrays(1, &m.empty_vao);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m.max_texture_size);

  glGenVertexArrays(1, &m.sprite_vao);
  glGenBuffers(1, &m.sprite_vbo);
  // Each attribute pointer records the array buffer bound at that moment, so the vertex array and
  // its buffer are bound before the layout is described.
  glBindVertexArray(m.sprite_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.sprite_vbo);
  glEnableVertexAttribArray(0);
  // A SpriteVertex is ten floats, 40 bytes: position at 0, texture coordinate at 12, colour at 20,
  // kind at 36. Changing the struct's fields means changing these calls and the shader's inputs.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                        reinterpret_cast<void*>(offsetof(SpriteVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                        reinterpret_cast<void*>(offsetof(SpriteVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                        reinterpret_cast<void*>(offsetof(SpriteVertex, r)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                        reinterpret_cast<void*>(offsetof(SpriteVertex, kind)));

  glGenVertexArrays(1, &m.ui_vao);
  glGenBuffers(1, &m.ui_vbo);
  glBindVertexArray(m.ui_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.ui_vbo);
  glEnableVertexAttribArray(0);
  // UiVertex is flat, eight floats or 32 bytes: position at 0, texture coordinate at 8, colour at
  // 16.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, r)));
  // Unbinding keeps later buffer and attribute calls from altering the UI's vertex array.
  glBindVertexArray(0);

  Impl::make_texture(m.white, Impl::solid(255, 255, 255), true, false);
  Impl::make_texture(m.magenta, Impl::solid(255, 0, 255), true, false);
  m.fallback.desc = fallback_material();
  // The game's left-handed view flips the screen's winding: outward faces turn clockwise.
  glFrontFace(GL_CW);
}

// Deletes GL objects, so the context must still be current here.
GlRenderer::~GlRenderer() {
  if (!impl_) return;
  Impl& m = *impl_;
  m.destroy_framebuffers();
  auto drop = [](GpuMesh& g) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  };
  for (auto& g : m.meshes) drop(g);
  for (auto& [name, g] : m.mesh_files)
    if (g) drop(*g);
  std::set<GLuint> textures{m.white.id, m.magenta.id};
  for (auto& [k, t] : m.textures) textures.insert(t.id);
  for (auto& [k, t] : m.texts) textures.insert(t.texture.id);
  for (auto& [k, t] : m.runtime_images) textures.insert(t.texture.id);
  for (GLuint t : textures)
    if (t) glDeleteTextures(1, &t);
  // A program that never linked has id 0 and is passed over.
  for (GlProgram* p : {&m.mesh_program, &m.mesh_points_program, &m.shadow_program, &m.sky_program, &m.sprite_program,
                       &m.ui_program, &m.fxaa_program, &m.upscale_program})
    if (p->id) glDeleteProgram(p->id);
  GLuint vaos[] = {m.empty_vao, m.sprite_vao, m.ui_vao};
  glDeleteVertexArrays(3, vaos);
  GLuint buffers[] = {m.sprite_vbo, m.ui_vbo};
  glDeleteBuffers(2, buffers);
}

// The per-frame entry: either a bare frame of one colour or a full render(). With drawing off it
// changes nothing, so the last frame's figures stay.
void GlRenderer::draw() {
  if (!drawing_) return;
  // A bare frame counts only if it can be shown; without a framebuffer bare_frames_ is not used
  // up.
  last_bare_ = bare_frames_ > 0 && ok() && impl_->draw_fbo;
  if (last_bare_) {
    --bare_frames_;
    Impl& m = *impl_;
    ++m.frame;
    m.draw_calls = 0;
    // The first camera's background; the default one without a camera.
    Color color{0.05f, 0.05f, 0.07f, 1};
    const Camera* first = nullptr;
    // A std::function because the lambda calls itself. A dead or inactive object ends the search
    // of its whole subtree, so cameras below it do not count.
    std::function<void(const GameObject&)> find = [&](const GameObject& o) {
      if (!o.alive() || !o.active()) return;
      for (const auto& c : o.components())
        if (c->alive() && c->enabled() && component_is<Camera>(*c)) {
          auto* cam = static_cast<const Camera*>(c.get());
          // The lowest depth wins, and the strict comparison keeps the one found first on a tie:
          // depths 1, 0, 0 give the second camera.
          if (!first || cam->depth < first->depth) first = cam;
        }
      for (const GameObject* child : o.children()) find(*child);
    };
    for (const GameObject* root : engine_.roots()) find(*root);
    if (first) color = first->clear_color;
    m.clear_picture(color);
    // Leaves the same binding as render() does, so an overlay can draw over a bare frame too.
    bind_target();
    draw_calls_ = 0;
    return;
  }
  // Set before render(), which reads it in this same frame; calling render() directly leaves it as
  // it was.
  impl_->link_ahead_wanted = true;
  render();
}

// Gathers the scene into the lists in Impl, draws the cameras' views from them, runs the post pass
// if there is one, then draws the UI and trims the caches.
void GlRenderer::render() {
  if (!ok() || !impl_->draw_fbo) return;
  Impl& m = *impl_;
  ++m.frame;
  m.draw_calls = 0;
  // The lists hold plain pointers into the scene, so they are emptied and filled again each frame
  // rather than kept while objects may go. Clearing keeps their storage for reuse.
  m.cameras.clear();
  m.points.clear();
  m.mesh_items.clear();
  m.emitters.clear();
  m.trails.clear();
  m.widgets.clear();
  m.sun = nullptr;
  m.pass_timer.begin();
  for (GameObject* root : engine_.roots()) m.gather(*root, Mat4::identity());
  m.pass_timer.mark("gather");

  glBindFramebuffer(GL_FRAMEBUFFER, m.draw_fbo);
  glViewport(0, 0, m.scene_width, m.scene_height);
  glDisable(GL_SCISSOR_TEST);
  // Write masks also apply to glClear, so a depth or stencil mask left off by an earlier pass
  // would keep old values in the buffer.
  glDepthMask(GL_TRUE);
  glStencilMask(0xff);
  // Lower depths are drawn first; the stable sort keeps cameras of equal depth in gathered order,
  // so their layering does not flicker.
  std::stable_sort(m.cameras.begin(), m.cameras.end(), [](const Impl::CameraItem& a, const Impl::CameraItem& b) {
    return a.camera->depth < b.camera->depth;
  });
  // A run that draws frame after frame links everything at once; one that draws a single
  // picture (a screenshot) links only what that picture needs.
  if (m.link_ahead_wanted && !m.linked_ahead) m.link_ahead(!m.points.empty());
  // No camera view will clear the picture here, so it is done now; otherwise the previous frame
  // would show under the UI.
  if (m.cameras.empty()) {
    glClearColor(0.05f, 0.05f, 0.07f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  for (std::size_t i = 0; i < m.cameras.size(); ++i) m.draw_camera(m.cameras[i], i == 0);
  if (m.smoothing) {
    // Edges are smoothed before the UI is drawn over the picture, so text stays crisp.
    m.smooth_edges();
    m.pass_timer.mark("smooth");
  }
  // With the post pass on, the UI's framebuffer and size can differ from the scene's, so both are
  // set again.
  bind_target();
  m.draw_ui();
  m.pass_timer.mark("ui");
  // Trimming comes after the UI pass, once this frame's draws have been issued.
  m.drop_stale_text();
  m.drop_released_images();
  glBindVertexArray(0);
  glUseProgram(0);
  draw_calls_ = m.draw_calls;
}

}  // namespace flick
