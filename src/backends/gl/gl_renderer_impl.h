// gl_renderer_impl.h — the renderer's state and the parts of its frame, shared by its files.
// Internal to the GL backend: nothing outside src/backends/gl/ includes it.
//
// Where each part lives:
//   gl_renderer.cpp      making and tearing down the GL objects; render(): gather, then the passes
//   gl_assets.cpp        shaders, meshes and the caches of textures, materials, models, sprites and
//                        runtime pictures (a file that cannot be used: one error line, magenta)
//   gl_scene_pass.cpp    gathering the scene each frame; one camera's view: surfaces, sky, shadows
//   gl_effects.cpp       particles and trails, as camera-facing sprites
//   gl_ui_pass.cpp       the UI toolkit's sprites, textures and labels over the scene
//   gl_text_cache.cpp    label pictures: laid out by the text backend, capped, kept while in use
//   gl_framebuffers.cpp  the game's framebuffer, smoothing its edges, presenting it in the window,
//                        reading it back
//   gl_pass_timer.cpp    the cost of each pass, for the frame-rate bench
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "backends/gl/gl_api.h"
#include "backends/gl/gl_math.h"
#include "backends/gl/gl_meshes.h"
#include "backends/gl/gl_pass_timer.h"
#include "backends/gl/gl_renderer.h"
#include "platform/render/camera.h"
#include "platform/render/directional_light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_file.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/trail_renderer.h"
#include "platform/runtime/engine.h"
#include "platform/scene/light.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_widget.h"

namespace flick {

constexpr int kShapeCount = 6;                   // every MeshShape but Model and Mesh
constexpr std::uint64_t kTextCacheFrames = 300;  // a label picture unused this long is dropped

// A shader program, linked the first time it is used (Impl::ready): a frame that needs no
// shader compiles none, and a program nothing draws with is never compiled.
struct GlProgram {
  const char* vertex = nullptr;  // its sources, after the version line and `defines`
  const char* fragment = nullptr;
  std::string defines;
  bool tried = false;  // linked, or failed to (id 0, one error line)
  GLuint id = 0;
  std::uint64_t view = 0;  // the camera view whose uniforms it holds (mesh programs)
  std::map<std::string, GLint, std::less<>> uniforms;
  GLint loc(std::string_view name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    GLint l = glGetUniformLocation(id, std::string(name).c_str());
    uniforms.emplace(std::string(name), l);
    return l;
  }
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
};

struct GlTexture {
  GLuint id = 0;
  int width = 1, height = 1;
  float border[4] = {0, 0, 0, 0};  // nine-slice border in texels: left, bottom, right, top
};

struct GlMaterial {
  MaterialDesc desc;
  const GlTexture* texture = nullptr;
};

struct MeshDraw {
  const GpuMesh* mesh = nullptr;
  Mat4 model;
  const GlMaterial* material = nullptr;
  Color color;
  bool cast_shadows = true;
  float distance = 0;
};

struct SpriteVertex {
  float x, y, z, u, v, r, g, b, a, kind;
};

struct UiVertex {
  float x, y, u, v, r, g, b, a;
};

struct TextPicture {
  GlTexture texture;
  std::uint64_t used = 0;
  bool cut = false;  // the label's text did not all fit
};

inline Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

struct GlRenderer::Impl {
  Engine& engine;
  GlRendererOptions options;
  std::string prefix;
  GlProgram shadow_program, sky_program, sprite_program, ui_program, fxaa_program, upscale_program;
  // The surface shader, and its variant with the point-light loop (gl_shaders.h).
  GlProgram mesh_program, mesh_points_program;
  // What every surface of the current camera view shares, given to each of the two surface
  // shaders when it first draws in that view.
  struct ViewUniforms {
    Mat4 view_proj;
    Vec3 eye, to_sun;
    Color sun_color, amb_sky, amb_ground, fog_color;
    float fog_start = 0, fog_end = 0;
    int light_count = 0;
    float light_pos[4 * 8] = {0}, light_color[3 * 8] = {0};
  } view_uniforms;
  std::uint64_t view_serial = 0;
  GlProgram* current_mesh_program = nullptr;
  GpuMesh meshes[kShapeCount];
  GLuint empty_vao = 0;
  GLuint sprite_vao = 0, sprite_vbo = 0;
  GLuint ui_vao = 0, ui_vbo = 0;
  // The game's framebuffer: multisampled for drawing, resolved into a plain one for the window
  // and for screenshots. Not multisampled, the scene is drawn into a texture (draw_texture, maybe
  // smaller: render_scale) and the post pass writes the plain one, or the window itself when the
  // picture fills it, under the UI.
  GLuint draw_fbo = 0, draw_color = 0, draw_texture = 0, draw_depth = 0;
  GLuint resolve_fbo = 0, resolve_color = 0;
  int samples = 0;
  bool smoothing = false;     // the post pass (edge smoothing, or stretching a smaller picture) runs
  bool fills_window = false;  // the post pass and the UI draw straight into the window
  int width = 0, height = 0;
  int scene_width = 0, scene_height = 0;  // the 3D picture's size: the target's, or less (render_scale)
  int max_texture_size = 4096;            // GL's largest texture side

  GlTexture white, magenta;
  std::map<std::string, GlTexture> textures;    // by path below the assets folder
  std::map<std::string, GlMaterial> materials;  // by name
  std::map<std::string, std::optional<ModelDesc>> models;
  std::map<std::string, std::optional<GpuMesh>> mesh_files;  // by name; none: not usable
  std::map<std::string, TextPicture> texts;
  struct RuntimeImage {
    std::weak_ptr<const Image> image;
    GlTexture texture;
  };
  std::map<const Image*, RuntimeImage> runtime_images;
  std::set<std::string> reported;
  GlMaterial fallback;
  std::uint64_t frame = 0;
  int draw_calls = 0;
  GlPassTimer pass_timer;  // off unless the bench asks for it

  // Gathered each frame.
  struct CameraItem {
    Camera* camera;
    Mat4 world;
  };
  std::vector<CameraItem> cameras;
  DirectionalLight* sun = nullptr;
  Mat4 sun_world;
  struct PointItem {
    Vec3 position;
    Light* light;
  };
  std::vector<PointItem> points;
  struct MeshItem {
    MeshRenderer* renderer;
    Mat4 world;
  };
  std::vector<MeshItem> mesh_items;
  std::vector<ParticleEmitter*> emitters;
  std::vector<TrailRenderer*> trails;
  std::vector<UIWidget*> widgets;
  std::vector<Particle> particle_scratch;

  Impl(Engine& e, const GlRendererOptions& o) : engine(e), options(o) {}

  // One error line per key for the whole run.
  void report(const std::string& key, const std::string& line) {
    if (reported.insert(key).second) engine.log().error(line);
  }

  // ---- gl_assets.cpp ----
  bool link(GlProgram& p, const char* vs, const char* fs, std::string& error, const std::string& defines = "");
  // Links the program if it has not been tried yet; whether it can be used (one error line when
  // it cannot).
  bool ready(GlProgram& p);
  void upload_mesh(GpuMesh& g, const MeshData& m);
  static void make_texture(GlTexture& t, const Image& img, bool repeat, bool mipmaps);
  static Image solid(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  // A texture file below the assets folder; the magenta stand-in (and one error line) when it
  // cannot be used.
  const GlTexture* texture(const std::string& path, bool for_ui);
  const GlMaterial* material(const MaterialRef& ref);
  const ModelDesc* model(const std::string& name);
  // The uploaded triangles of assets/models/NAME.mesh; nullptr (and one error line) when unusable.
  const GpuMesh* mesh_file(const std::string& name);
  // A sprite's picture textures/NAME.png (or .jpg) with its nine-slice border, if any.
  const GlTexture* sprite_texture(const std::string& name);
  // A picture made at run time (a downloaded image), kept while the picture lives.
  const GlTexture* runtime_texture(const std::shared_ptr<const Image>& img);
  void drop_released_images();

  // ---- gl_scene_pass.cpp ----
  void gather(GameObject& o, const Mat4& parent);
  void draw_camera(const CameraItem& item, bool first);
  const GlMaterial& default_material();
  void draw_mesh(const MeshDraw& d);
  // The surface shader for the current view (with point lights or not), bound, with the view's
  // uniforms; nullptr when it cannot be made.
  GlProgram* use_mesh_program(bool points);
  GlProgram& mesh_variant(bool points);
  // Links, in the first frame drawn in full, every program the run may draw with later (the
  // point-light variant when the scene has point lights): that frame waits for its files anyway,
  // and a program first linked later would cost the frame it first draws in.
  void link_ahead(bool points);
  bool link_ahead_wanted = false;  // set by the first frame draw() renders
  bool linked_ahead = false;

  // ---- gl_effects.cpp ----
  void draw_effects(const Mat4& view_proj, Vec3 eye, Vec3 right, Vec3 up);

  // ---- gl_ui_pass.cpp ----
  // Framebuffer pixels per logical pixel.
  float scale() const { return engine.screen_size().y > 0 ? height / engine.screen_size().y : 1; }
  void ui_quad(std::vector<UiVertex>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
               float v1, const Color& c);
  void ui_image(std::vector<UiVertex>& out, const UIRect& r, const GlTexture& t, const Color& c);
  void draw_ui();

  // ---- gl_text_cache.cpp ----
  const GlTexture* label_picture(UILabel& label, int width_px, int height_px);
  void drop_stale_text();

  // ---- gl_framebuffers.cpp ----
  bool make_framebuffers(int w, int h, std::string& error);
  void destroy_framebuffers();
  void resolve();
  // The framebuffer the UI and the overlay draw into, over the scene.
  GLuint ui_fbo() const;
  // The framebuffer that holds the finished picture, once resolved.
  GLuint picture_fbo() const;
  // The post pass: draw_texture, edge-smoothed or stretched to the target's size, into ui_fbo().
  void smooth_edges();
  // A frame of one colour: the 3D picture and what the post pass makes of it, with no shader.
  void clear_picture(const Color& color);
};

}  // namespace flick
