#include "backends/gl/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "backends/gl/gl_math.h"
#include "backends/gl/gl_meshes.h"
#include "backends/gl/gl_mipmaps.h"
#include "backends/gl/gl_shaders.h"
#include "platform/image_decode.h"
#include "platform/render/camera.h"
#include "platform/render/directional_light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model.h"
#include "platform/render/particle_emitter.h"
#include "platform/render/text_raster.h"
#include "platform/render/trail_renderer.h"
#include "platform/runtime/engine.h"
#include "platform/scene/light.h"
#include "platform/ui/ui_label.h"
#include "platform/ui/ui_markup.h"
#include "platform/ui/ui_sprite.h"
#include "platform/ui/ui_texture.h"

namespace flick {

namespace {

constexpr int kShapeCount = 6;                   // every MeshShape but Model
constexpr std::uint64_t kTextCacheFrames = 300;  // a label picture unused this long is dropped

struct Program {
  GLuint id = 0;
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

struct Texture {
  GLuint id = 0;
  int width = 1, height = 1;
  float border[4] = {0, 0, 0, 0};  // nine-slice border in texels: left, bottom, right, top
};

struct Material {
  MaterialDesc desc;
  const Texture* texture = nullptr;
};

struct MeshDraw {
  const GpuMesh* mesh = nullptr;
  Mat4 model;
  const Material* material = nullptr;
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
  Texture texture;
  std::uint64_t used = 0;
};

Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

GLuint compile(GLenum kind, const std::string& source, std::string& error) {
  GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
    error = std::string("shader does not compile: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

bool read_bytes(const std::string& path, std::vector<std::uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace

struct GlRenderer::Impl {
  Engine& engine;
  GlRendererOptions options;
  std::string prefix;
  Program mesh_program, shadow_program, sky_program, sprite_program, ui_program;
  GpuMesh meshes[kShapeCount];
  GLuint empty_vao = 0;
  GLuint sprite_vao = 0, sprite_vbo = 0;
  GLuint ui_vao = 0, ui_vbo = 0;
  // The game's framebuffer: multisampled for drawing, resolved into a plain one for the window
  // and for screenshots.
  GLuint draw_fbo = 0, draw_color = 0, draw_depth = 0;
  GLuint resolve_fbo = 0, resolve_color = 0;
  int samples = 0;
  int width = 0, height = 0;

  Texture white, magenta;
  std::map<std::string, Texture> textures;    // by path below the assets folder
  std::map<std::string, Material> materials;  // by name
  std::map<std::string, std::optional<ModelDesc>> models;
  std::map<std::string, TextPicture> texts;
  struct RuntimeImage {
    std::weak_ptr<const Image> image;
    Texture texture;
  };
  std::map<const Image*, RuntimeImage> runtime_images;
  std::set<std::string> reported;
  Material fallback;
  std::uint64_t frame = 0;
  int draw_calls = 0;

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

  void report(const std::string& key, const std::string& line) {
    if (reported.insert(key).second) engine.log().error(line);
  }

  bool link(Program& p, const char* vs, const char* fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, prefix + vs, error);
    if (!v) return false;
    GLuint f = compile(GL_FRAGMENT_SHADER, prefix + fs, error);
    if (!f) {
      glDeleteShader(v);
      return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glLinkProgram(p.id);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048] = {0};
      glGetProgramInfoLog(p.id, sizeof log - 1, nullptr, log);
      error = std::string("shaders do not link: ") + log;
      return false;
    }
    return true;
  }

  void upload_mesh(GpuMesh& g, const MeshData& m) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(MeshVertex)), m.vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
                 m.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    g.count = static_cast<GLsizei>(m.indices.size());
    glBindVertexArray(0);
  }

  static void make_texture(Texture& t, const Image& img, bool repeat, bool mipmaps) {
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
      int level = 0;
      for (const Image& smaller : mip_chain(img))
        glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, smaller.width, smaller.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     smaller.rgba.data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    t.width = img.width;
    t.height = img.height;
  }

  static Image solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Image img;
    img.width = img.height = 1;
    img.rgba = {r, g, b, 255};
    return img;
  }

  // A texture file below the assets folder; the magenta stand-in (and one error line) when it
  // cannot be used.
  const Texture* texture(const std::string& path, bool for_ui) {
    std::string key = (for_ui ? "ui:" : "3d:") + path;
    auto it = textures.find(key);
    if (it != textures.end()) return &it->second;
    Texture t;
    std::vector<std::uint8_t> bytes;
    std::string error;
    Image img;
    if (path.find("..") != std::string::npos || path.empty() || path.front() == '/') {
      error = "not a path below the assets folder";
    } else if (!read_bytes(engine.assets().root() + "/" + path, bytes)) {
      error = "no such file";
    } else if (!options.decoder) {
      error = "no image decoder";
    } else {
      ImageLimits limits;
      limits.max_bytes = 32u << 20;
      options.decoder->decode(bytes, limits, img, &error);
    }
    if (img.width > 0) {
      make_texture(t, img, !for_ui, !for_ui);
    } else {
      report("texture:" + path, "texture \"" + path + "\": " + error + "; drawn magenta");
      t = magenta;
    }
    return &textures.emplace(key, t).first->second;
  }

  const Material* material(const MaterialRef& ref) {
    if (!ref) return nullptr;
    auto it = materials.find(ref.name);
    if (it != materials.end()) return &it->second;
    Material m;
    std::string error;
    if (!load_material(engine.assets(), ref.name, m.desc, &error)) {
      report("material:" + ref.name, "material \"" + ref.name + "\": " + error + "; drawn magenta");
      m = fallback;
    } else if (!m.desc.texture.empty()) {
      m.texture = texture(m.desc.texture, false);
      if (m.texture->id == magenta.id) m.desc = fallback.desc;
    }
    return &materials.emplace(ref.name, m).first->second;
  }

  const ModelDesc* model(const std::string& name) {
    auto it = models.find(name);
    if (it == models.end()) {
      ModelDesc m;
      std::string error;
      std::optional<ModelDesc> loaded;
      if (load_model(engine.assets(), name, m, &error))
        loaded = std::move(m);
      else
        report("model:" + name, "model \"" + name + "\": " + error + "; drawn as a magenta box");
      it = models.emplace(name, std::move(loaded)).first;
    }
    return it->second ? &*it->second : nullptr;
  }

  // ---- gathering ----
  void gather(GameObject& o, const Mat4& parent) {
    if (!o.alive() || !o.active()) return;
    Mat4 world = parent * Mat4::trs(o.local_position(), o.local_rotation(), o.local_scale());
    for (const auto& c : o.components()) {
      Component* comp = c.get();
      if (!comp->alive() || !comp->enabled()) continue;
      if (auto* r = dynamic_cast<MeshRenderer*>(comp))
        mesh_items.push_back({r, world});
      else if (auto* w = dynamic_cast<UIWidget*>(comp))
        widgets.push_back(w);
      else if (auto* cam = dynamic_cast<Camera*>(comp))
        cameras.push_back({cam, world});
      else if (auto* l = dynamic_cast<Light*>(comp))
        points.push_back({world.transform_point({0, 0, 0}), l});
      else if (auto* s = dynamic_cast<DirectionalLight*>(comp)) {
        if (!sun) {
          sun = s;
          sun_world = world;
        }
      } else if (auto* e = dynamic_cast<ParticleEmitter*>(comp))
        emitters.push_back(e);
      else if (auto* t = dynamic_cast<TrailRenderer*>(comp))
        trails.push_back(t);
    }
    for (GameObject* child : o.children()) gather(*child, world);
  }

  // ---- 3D ----
  void draw_camera(const CameraItem& item, bool first) {
    Camera& cam = *item.camera;
    Vec3 eye = item.world.transform_point({0, 0, 0});
    Quat rotation = cam.game_object().rotation();
    float aspect = height > 0 ? static_cast<float>(width) / height : 1;
    float near_clip = std::max(cam.near_clip, 0.01f), far_clip = std::max(cam.far_clip, near_clip + 0.1f);
    Mat4 view = Mat4::view(eye, rotation);
    Mat4 proj = Mat4::perspective(std::clamp(cam.field_of_view, 1.0f, 179.0f), aspect, near_clip, far_clip);
    Mat4 view_proj = proj * view;
    Vec3 cam_right = rotation.rotate({1, 0, 0}), cam_up = rotation.rotate({0, 1, 0});

    if (first || !cam.clear_depth_only) {
      glClearColor(cam.clear_color.r, cam.clear_color.g, cam.clear_color.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
      glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    Vec3 sun_dir{0.3f, -0.8f, 0.5f};  // the way sunlight travels
    Color sun_color{0, 0, 0, 1}, amb_sky{0.6f, 0.6f, 0.65f, 1}, amb_ground{0.3f, 0.3f, 0.3f, 1};
    float shadow_strength = 0, plane_y = 0;
    if (sun) {
      sun_dir = sun_world.transform_direction({0, 0, 1}).normalized();
      float k = std::max(sun->intensity, 0.0f);
      sun_color = {sun->color.r * k, sun->color.g * k, sun->color.b * k, 1};
      amb_sky = sun->ambient_sky;
      amb_ground = sun->ambient_ground;
      shadow_strength = std::clamp(sun->shadow_strength, 0.0f, 1.0f);
      plane_y = sun->shadow_plane_y;
    }
    Vec3 to_sun = -sun_dir;

    // Every surface to draw this view, solid ones first, then the see-through ones far to near.
    std::vector<MeshDraw> solid, clear;
    for (const MeshItem& item : mesh_items) {
      MeshRenderer& r = *item.renderer;
      auto add = [&](MeshShape shape, const Mat4& m, const Material* mat, Color color, bool shadows) {
        if (!mat) mat = &default_material();
        MeshDraw d{&meshes[static_cast<int>(shape)], m, mat, times(mat->desc.color, color), shadows, 0};
        d.distance = (m.transform_point({0, 0, 0}) - eye).length();
        (mat->desc.transparent || d.color.a < 0.999f ? clear : solid).push_back(d);
      };
      const Material* own = material(r.material);
      if (r.shape != MeshShape::kModel) {
        add(r.shape, item.world, own, r.color, r.cast_shadows);
        continue;
      }
      const ModelDesc* m = model(r.model);
      if (!m) {
        add(MeshShape::kBox, item.world, &fallback, {1, 1, 1, 1}, false);
        continue;
      }
      for (const ModelPart& part : m->parts) {
        const Material* pm = part.material.empty() ? own : material(MaterialRef{part.material});
        add(part.shape, item.world * Mat4::trs(part.position, part.rotation, part.scale), pm,
            times(part.color, r.color), r.cast_shadows && part.cast_shadows);
      }
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glUseProgram(mesh_program.id);
    glUniformMatrix4fv(mesh_program.loc("u_view_proj"), 1, GL_FALSE, view_proj.data());
    glUniform3f(mesh_program.loc("u_eye"), eye.x, eye.y, eye.z);
    glUniform3f(mesh_program.loc("u_sun_dir"), to_sun.x, to_sun.y, to_sun.z);
    glUniform3f(mesh_program.loc("u_sun_color"), sun_color.r, sun_color.g, sun_color.b);
    glUniform3f(mesh_program.loc("u_ambient_sky"), amb_sky.r, amb_sky.g, amb_sky.b);
    glUniform3f(mesh_program.loc("u_ambient_ground"), amb_ground.r, amb_ground.g, amb_ground.b);
    glUniform1i(mesh_program.loc("u_texture"), 0);
    bool fog = cam.fog_end > cam.fog_start;
    glUniform3f(mesh_program.loc("u_fog_color"), cam.sky_horizon.r, cam.sky_horizon.g, cam.sky_horizon.b);
    glUniform2f(mesh_program.loc("u_fog"), fog ? cam.fog_start : 0, fog ? cam.fog_end : 0);
    // The point lights nearest the eye that give any light.
    std::vector<PointItem> lit;
    for (const PointItem& p : points)
      if (p.light->intensity > 0 && p.light->range > 0) lit.push_back(p);
    std::sort(lit.begin(), lit.end(), [&](const PointItem& a, const PointItem& b) {
      return (a.position - eye).length() < (b.position - eye).length();
    });
    if (lit.size() > static_cast<std::size_t>(gl_shaders::kMaxPointLights)) lit.resize(gl_shaders::kMaxPointLights);
    float light_pos[4 * gl_shaders::kMaxPointLights] = {0}, light_color[3 * gl_shaders::kMaxPointLights] = {0};
    for (std::size_t i = 0; i < lit.size(); ++i) {
      const Light& l = *lit[i].light;
      light_pos[i * 4 + 0] = lit[i].position.x;
      light_pos[i * 4 + 1] = lit[i].position.y;
      light_pos[i * 4 + 2] = lit[i].position.z;
      light_pos[i * 4 + 3] = l.range;
      light_color[i * 3 + 0] = l.color.r * l.intensity;
      light_color[i * 3 + 1] = l.color.g * l.intensity;
      light_color[i * 3 + 2] = l.color.b * l.intensity;
    }
    glUniform1i(mesh_program.loc("u_light_count"), static_cast<GLint>(lit.size()));
    glUniform4fv(mesh_program.loc("u_light_pos"), gl_shaders::kMaxPointLights, light_pos);
    glUniform3fv(mesh_program.loc("u_light_color"), gl_shaders::kMaxPointLights, light_color);

    // Near to far, so that hidden surfaces fail the depth test before they are shaded.
    std::sort(solid.begin(), solid.end(), [](const MeshDraw& a, const MeshDraw& b) { return a.distance < b.distance; });
    for (const MeshDraw& d : solid) draw_mesh(d);
    if (cam.sky && (first || !cam.clear_depth_only)) {
      // Drawn at the far plane after the solid surfaces, so only the pixels they left are shaded.
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      glUseProgram(sky_program.id);
      Mat4 inv = view_proj.inverse();
      glUniformMatrix4fv(sky_program.loc("u_inverse_view_proj"), 1, GL_FALSE, inv.data());
      glUniform3f(sky_program.loc("u_eye"), eye.x, eye.y, eye.z);
      glUniform3f(sky_program.loc("u_top"), cam.sky_top.r, cam.sky_top.g, cam.sky_top.b);
      glUniform3f(sky_program.loc("u_horizon"), cam.sky_horizon.r, cam.sky_horizon.g, cam.sky_horizon.b);
      glUniform3f(sky_program.loc("u_ground"), cam.sky_ground.r, cam.sky_ground.g, cam.sky_ground.b);
      glUniform3f(sky_program.loc("u_sun_dir"), to_sun.x, to_sun.y, to_sun.z);
      glUniform3f(sky_program.loc("u_sun_color"), sun_color.r, sun_color.g, sun_color.b);
      glBindVertexArray(empty_vao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++draw_calls;
      glDepthMask(GL_TRUE);
      glUseProgram(mesh_program.id);
    }

    if (shadow_strength > 0 && sun_dir.y < -0.05f) {
      // Each pixel of ground darkens once, however many shapes overlap there.
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GL_EQUAL, 0, 0xff);
      glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-2, -2);
      glUseProgram(shadow_program.id);
      glUniformMatrix4fv(shadow_program.loc("u_view_proj"), 1, GL_FALSE, view_proj.data());
      glUniform3f(shadow_program.loc("u_light_dir"), sun_dir.x, sun_dir.y, sun_dir.z);
      glUniform1f(shadow_program.loc("u_plane_y"), plane_y);
      glUniform1f(shadow_program.loc("u_strength"), shadow_strength);
      for (const MeshDraw& d : solid) {
        if (!d.cast_shadows || d.material->desc.unlit) continue;
        if (d.model.transform_point({0, 0, 0}).y < plane_y - 0.01f) continue;
        glUniformMatrix4fv(shadow_program.loc("u_model"), 1, GL_FALSE, d.model.data());
        glBindVertexArray(d.mesh->vao);
        glDrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
        ++draw_calls;
      }
      glDisable(GL_POLYGON_OFFSET_FILL);
      glDisable(GL_STENCIL_TEST);
      glUseProgram(mesh_program.id);
    }

    std::sort(clear.begin(), clear.end(), [](const MeshDraw& a, const MeshDraw& b) { return a.distance > b.distance; });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const MeshDraw& d : clear) draw_mesh(d);

    draw_effects(view_proj, eye, cam_right, cam_up);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  const Material& default_material() {
    static const Material m{};
    return m;
  }

  void draw_mesh(const MeshDraw& d) {
    const MaterialDesc& m = d.material->desc;
    if (m.double_sided)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
    glUniformMatrix4fv(mesh_program.loc("u_model"), 1, GL_FALSE, d.model.data());
    auto nm = d.model.normal_matrix();
    glUniformMatrix3fv(mesh_program.loc("u_normal_matrix"), 1, GL_FALSE, nm.data());
    glUniform2f(mesh_program.loc("u_tiling"), m.tiling.x, m.tiling.y);
    glUniform4f(mesh_program.loc("u_color"), d.color.r, d.color.g, d.color.b, d.color.a);
    glUniform3f(mesh_program.loc("u_emissive"), m.emissive.r, m.emissive.g, m.emissive.b);
    glUniform1f(mesh_program.loc("u_unlit"), m.unlit ? 1.0f : 0.0f);
    glUniform1f(mesh_program.loc("u_specular"), m.specular);
    glUniform1f(mesh_program.loc("u_shininess"), std::max(m.shininess, 1.0f));
    glUniform1f(mesh_program.loc("u_cutoff"), m.alpha_cutoff);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, d.material->texture ? d.material->texture->id : white.id);
    glUniform1f(mesh_program.loc("u_use_texture"), d.material->texture ? 1.0f : 0.0f);
    glBindVertexArray(d.mesh->vao);
    glDrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
    ++draw_calls;
  }

  void draw_effects(const Mat4& view_proj, Vec3 eye, Vec3 right, Vec3 up) {
    std::vector<SpriteVertex> glow, cover;
    auto push_quad = [](std::vector<SpriteVertex>& out, Vec3 c, Vec3 ax, Vec3 ay, const Color& col, float kind) {
      Vec3 p[4] = {c - ax - ay, c + ax - ay, c + ax + ay, c - ax + ay};
      float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      int order[6] = {0, 1, 2, 0, 2, 3};
      for (int i : order) out.push_back({p[i].x, p[i].y, p[i].z, uv[i][0], uv[i][1], col.r, col.g, col.b, col.a, kind});
    };
    for (ParticleEmitter* e : emitters) {
      e->particles(particle_scratch);
      auto& out = e->additive ? glow : cover;
      for (const Particle& p : particle_scratch) {
        float h = p.size * 0.5f;
        if (e->style == ParticleStyle::kStreak) {
          Vec3 along = p.velocity * 0.06f;
          Vec3 side = along.cross(p.position - eye).normalized() * (h * 0.5f);
          if (along.length() < h) along = along.normalized() * h;
          push_quad(out, p.position, side, along, p.color, 0);
        } else if (e->style == ParticleStyle::kConfetti) {
          float c = std::cos(p.spin), s = std::sin(p.spin);
          Vec3 ax = (right * c + up * s) * h, ay = (up * c - right * s) * (h * 0.6f);
          push_quad(out, p.position, ax, ay, p.color, 1);
        } else {
          push_quad(out, p.position, right * h, up * h, p.color, 0);
        }
      }
    }
    for (TrailRenderer* t : trails) {
      const auto& pts = t->points();
      if (pts.size() < 2) continue;
      auto& out = t->additive ? glow : cover;
      double now = engine.time();
      for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        auto ribbon = [&](std::size_t k, Vec3& left, Vec3& rgt, Color& col) {
          Vec3 dir = (pts[std::min(k + 1, pts.size() - 1)].position - pts[k == 0 ? 0 : k - 1].position).normalized();
          float age = t->time > 0 ? static_cast<float>((now - pts[k].time) / t->time) : 1;
          age = std::clamp(age, 0.0f, 1.0f);
          float w = t->width_start + (t->width_end - t->width_start) * age;
          Vec3 side = dir.cross(pts[k].position - eye).normalized() * (w * 0.5f);
          left = pts[k].position - side;
          rgt = pts[k].position + side;
          col = {t->color_start.r + (t->color_end.r - t->color_start.r) * age,
                 t->color_start.g + (t->color_end.g - t->color_start.g) * age,
                 t->color_start.b + (t->color_end.b - t->color_start.b) * age,
                 t->color_start.a + (t->color_end.a - t->color_start.a) * age};
        };
        Vec3 l0, r0, l1, r1;
        Color c0, c1;
        ribbon(i, l0, r0, c0);
        ribbon(i + 1, l1, r1, c1);
        SpriteVertex v[4] = {{l0.x, l0.y, l0.z, 0, 0, c0.r, c0.g, c0.b, c0.a, 2},
                             {r0.x, r0.y, r0.z, 0, 1, c0.r, c0.g, c0.b, c0.a, 2},
                             {r1.x, r1.y, r1.z, 1, 1, c1.r, c1.g, c1.b, c1.a, 2},
                             {l1.x, l1.y, l1.z, 1, 0, c1.r, c1.g, c1.b, c1.a, 2}};
        int order[6] = {0, 1, 2, 0, 2, 3};
        for (int k : order) out.push_back(v[k]);
      }
    }
    if (glow.empty() && cover.empty()) return;
    glDisable(GL_CULL_FACE);
    glUseProgram(sprite_program.id);
    glUniformMatrix4fv(sprite_program.loc("u_view_proj"), 1, GL_FALSE, view_proj.data());
    glBindVertexArray(sprite_vao);
    glBindBuffer(GL_ARRAY_BUFFER, sprite_vbo);
    auto flush = [&](const std::vector<SpriteVertex>& v, bool additive) {
      if (v.empty()) return;
      // Premultiplied colour: covering sprites blend over, glowing ones add light.
      if (additive)
        glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
      else
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(SpriteVertex)), v.data(), GL_STREAM_DRAW);
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
      ++draw_calls;
    };
    flush(cover, false);
    flush(glow, true);
  }

  // ---- UI ----
  float scale() const { return engine.screen_size().y > 0 ? height / engine.screen_size().y : 1; }

  // The label's text as a picture `width_px` wide at most: wrapped onto more lines, or for a
  // label that shrinks, drawn at the largest size up to its own that fits on its lines.
  const Texture* label_picture(UILabel& label, int width_px) {
    if (!options.text || label.text().empty()) return nullptr;
    int px = std::max(1, static_cast<int>(std::lround(label.font_size() * scale())));
    bool shrink = label.overflow() == UITextOverflow::kShrink;
    TextRequest req;
    req.font = label.font().name;
    req.pixel_size = px;
    req.wrap_width = shrink ? 0 : width_px;
    req.alignment = label.alignment();
    Color base = label.color();
    std::ostringstream key;
    key << req.font << '|' << px << '|' << width_px << '|' << shrink << '|' << static_cast<int>(req.alignment) << '|'
        << base.r << ',' << base.g << ',' << base.b << ',' << base.a << '|' << label.text();
    auto it = texts.find(key.str());
    if (it != texts.end()) {
      it->second.used = frame;
      return &it->second.texture;
    }
    for (const MarkupRun& run : parse_markup(label.text())) {
      Color c = run.color ? Color{run.color->r, run.color->g, run.color->b, base.a} : base;
      req.runs.push_back({run.text, c});
    }
    TextBitmap bitmap;
    if (!options.text->render(req, bitmap) || bitmap.image.width <= 0) return nullptr;
    // Glyph widths do not scale exactly with the size: step down until the text fits.
    for (int tries = 0; shrink && width_px > 0 && bitmap.image.width > width_px && req.pixel_size > 1 && tries < 4;
         ++tries) {
      req.pixel_size = std::max(
          1, static_cast<int>(req.pixel_size * static_cast<float>(width_px) / static_cast<float>(bitmap.image.width)));
      if (!options.text->render(req, bitmap) || bitmap.image.width <= 0) return nullptr;
    }
    TextPicture pic;
    make_texture(pic.texture, bitmap.image, false, false);
    pic.used = frame;
    return &texts.emplace(key.str(), pic).first->second.texture;
  }

  const Texture* runtime_texture(const std::shared_ptr<const Image>& img) {
    if (!img || img->width <= 0 || img->height <= 0 ||
        img->rgba.size() != static_cast<std::size_t>(img->width) * img->height * 4)
      return nullptr;
    auto it = runtime_images.find(img.get());
    if (it != runtime_images.end() && it->second.image.lock() == img) return &it->second.texture;
    if (it != runtime_images.end()) {
      glDeleteTextures(1, &it->second.texture.id);
      runtime_images.erase(it);
    }
    RuntimeImage r;
    r.image = img;
    make_texture(r.texture, *img, false, false);
    return &runtime_images.emplace(img.get(), r).first->second.texture;
  }

  const Texture* sprite_texture(const std::string& name) {
    std::string base = "textures/" + name;
    std::string key = "ui:" + base + ".png";
    if (auto it = textures.find(key); it != textures.end()) return &it->second;
    std::error_code ec;
    std::string root = engine.assets().root() + "/";
    std::string file = base + ".png";
    if (!std::filesystem::is_regular_file(root + file, ec) &&
        std::filesystem::is_regular_file(root + base + ".jpg", ec))
      file = base + ".jpg";
    const Texture* t = texture(file, true);
    Texture copy = *t;
    // A sprite may say how much of each edge stays unstretched: textures/NAME.slice,
    // {"border": [left, bottom, right, top]} in texels.
    std::string slice_error;
    if (TextAsset slice = engine.assets().text(base + ".slice", &slice_error)) {
      auto j = nlohmann::json::parse(slice->text, nullptr, false);
      if (j.is_object() && j.contains("border") && j["border"].is_array() && j["border"].size() == 4) {
        for (int i = 0; i < 4; ++i)
          if (j["border"][i].is_number()) copy.border[i] = j["border"][i].get<float>();
      } else {
        report("slice:" + name,
               "sprite \"" + name + "\": " + base + ".slice: expected {\"border\": [left, bottom, right, top]}");
      }
    }
    textures[key] = copy;
    return &textures[key];
  }

  void ui_quad(std::vector<UiVertex>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
               float v1, const Color& c) {
    UiVertex q[4] = {{x0, y0, u0, v0, c.r, c.g, c.b, c.a},
                     {x1, y0, u1, v0, c.r, c.g, c.b, c.a},
                     {x1, y1, u1, v1, c.r, c.g, c.b, c.a},
                     {x0, y1, u0, v1, c.r, c.g, c.b, c.a}};
    int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) out.push_back(q[i]);
  }

  // A picture in a rectangle; with a border, its corners keep their size and its edges stretch
  // one way only. Texture rows run from the top, logical y from the bottom.
  void ui_image(std::vector<UiVertex>& out, const UIRect& r, const Texture& t, const Color& c) {
    float bl = t.border[0], bb = t.border[1], br = t.border[2], bt = t.border[3];
    if (bl + br <= 0 && bb + bt <= 0) {
      ui_quad(out, r.x, r.y, r.x + r.width, r.y + r.height, 0, 1, 1, 0, c);
      return;
    }
    float k = std::min({1.0f, r.width / std::max(bl + br, 1.0f), r.height / std::max(bb + bt, 1.0f)});
    float xs[4] = {r.x, r.x + bl * k, r.x + r.width - br * k, r.x + r.width};
    float ys[4] = {r.y, r.y + bb * k, r.y + r.height - bt * k, r.y + r.height};
    float us[4] = {0, bl / t.width, 1 - br / t.width, 1};
    float vs[4] = {1, 1 - bb / t.height, bt / t.height, 0};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        ui_quad(out, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], c);
  }

  void draw_ui() {
    if (widgets.empty()) return;
    // Higher depths on top; equal depths in scene order, as the event system hit-tests them.
    std::stable_sort(widgets.begin(), widgets.end(), [](UIWidget* a, UIWidget* b) { return a->depth < b->depth; });
    Vec2 screen = engine.screen_size();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui_program.id);
    Mat4 proj = Mat4::ortho(screen.x, screen.y);
    glUniformMatrix4fv(ui_program.loc("u_projection"), 1, GL_FALSE, proj.data());
    glUniform1i(ui_program.loc("u_texture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(ui_vao);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo);
    std::vector<UiVertex> batch;
    GLuint batch_texture = 0;
    auto flush = [&] {
      if (batch.empty()) return;
      glBindTexture(GL_TEXTURE_2D, batch_texture);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(UiVertex)), batch.data(),
                   GL_STREAM_DRAW);
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.size()));
      ++draw_calls;
      batch.clear();
    };
    auto use = [&](GLuint tex) {
      if (tex != batch_texture) flush();
      batch_texture = tex;
    };
    float s = scale();
    for (UIWidget* w : widgets) {
      if (!w->visible()) continue;
      UIRect r = w->rect();
      if (auto* sprite = dynamic_cast<UISprite*>(w)) {
        if (sprite->color().a <= 0) continue;
        const Texture* t = sprite->image().empty() ? &white : sprite_texture(sprite->image());
        use(t->id);
        ui_image(batch, r, *t, sprite->color());
      } else if (auto* tex = dynamic_cast<UITexture*>(w)) {
        if (const Texture* t = runtime_texture(tex->image())) {
          use(t->id);
          ui_image(batch, r, *t, tex->color());
        }
      } else if (auto* label = dynamic_cast<UILabel*>(w)) {
        if (label->color().a <= 0) continue;
        int wrap = r.width > 1 ? static_cast<int>(std::lround(r.width * s)) : 0;
        const Texture* t = label_picture(*label, wrap);
        if (!t) continue;
        float w_px = t->width / s, h_px = t->height / s;
        float x = label->alignment() == UITextAlignment::kLeft    ? r.x
                  : label->alignment() == UITextAlignment::kRight ? r.x + r.width - w_px
                                                                  : r.x + (r.width - w_px) * 0.5f;
        float y = r.y + (r.height - h_px) * 0.5f;
        // Snap to whole framebuffer pixels so the text stays crisp.
        x = std::round(x * s) / s;
        y = std::round(y * s) / s;
        use(t->id);
        const float shadow = 2.0f;  // a soft drop shadow keeps text readable over the pitch
        ui_quad(batch, x + shadow * 0.5f, y - shadow, x + w_px + shadow * 0.5f, y + h_px - shadow, 0, 1, 1, 0,
                {0, 0, 0, 0.35f * label->color().a});
        ui_quad(batch, x, y, x + w_px, y + h_px, 0, 1, 1, 0, {1, 1, 1, 1});
      }
    }
    flush();
    glDisable(GL_BLEND);
  }

  void drop_stale_text() {
    for (auto it = texts.begin(); it != texts.end();) {
      if (frame - it->second.used > kTextCacheFrames) {
        glDeleteTextures(1, &it->second.texture.id);
        it = texts.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = runtime_images.begin(); it != runtime_images.end();) {
      if (it->second.image.expired()) {
        glDeleteTextures(1, &it->second.texture.id);
        it = runtime_images.erase(it);
      } else {
        ++it;
      }
    }
  }

  bool make_framebuffers(int w, int h, std::string& error) {
    destroy_framebuffers();
    width = w;
    height = h;
    glGenTextures(1, &resolve_color);
    glBindTexture(GL_TEXTURE_2D, resolve_color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &resolve_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolve_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolve_color, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      error = "the game's framebuffer cannot be made";
      return false;
    }
    for (int want : {options.samples, 0}) {
      GLint max_samples = 0;
      glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
      samples = std::clamp(want, 0, static_cast<int>(max_samples));
      glGenRenderbuffers(1, &draw_color);
      glBindRenderbuffer(GL_RENDERBUFFER, draw_color);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
      glGenRenderbuffers(1, &draw_depth);
      glBindRenderbuffer(GL_RENDERBUFFER, draw_depth);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
      glGenFramebuffers(1, &draw_fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, draw_fbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, draw_color);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, draw_depth);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
      glDeleteFramebuffers(1, &draw_fbo);
      glDeleteRenderbuffers(1, &draw_color);
      glDeleteRenderbuffers(1, &draw_depth);
      draw_fbo = draw_color = draw_depth = 0;
      if (want == 0) break;
    }
    error = "the game's framebuffer cannot be made";
    return false;
  }

  void destroy_framebuffers() {
    if (draw_fbo) glDeleteFramebuffers(1, &draw_fbo);
    if (draw_color) glDeleteRenderbuffers(1, &draw_color);
    if (draw_depth) glDeleteRenderbuffers(1, &draw_depth);
    if (resolve_fbo) glDeleteFramebuffers(1, &resolve_fbo);
    if (resolve_color) glDeleteTextures(1, &resolve_color);
    draw_fbo = draw_color = draw_depth = resolve_fbo = resolve_color = 0;
  }

  void resolve() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, draw_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
};

GlRenderer::GlRenderer(Engine& engine, const GlRendererOptions& options)
    : engine_(engine), options_(options), impl_(std::make_unique<Impl>(engine, options)) {
  Impl& m = *impl_;
  m.prefix = options.gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  namespace s = gl_shaders;
  if (!m.link(m.mesh_program, s::kMeshVertex, s::kMeshFragment, error_) ||
      !m.link(m.shadow_program, s::kShadowVertex, s::kShadowFragment, error_) ||
      !m.link(m.sky_program, s::kSkyVertex, s::kSkyFragment, error_) ||
      !m.link(m.sprite_program, s::kSpriteVertex, s::kSpriteFragment, error_) ||
      !m.link(m.ui_program, s::kUiVertex, s::kUiFragment, error_))
    return;
  for (int i = 0; i < kShapeCount; ++i) m.upload_mesh(m.meshes[i], make_mesh(static_cast<MeshShape>(i)));
  glGenVertexArrays(1, &m.empty_vao);

  glGenVertexArrays(1, &m.sprite_vao);
  glGenBuffers(1, &m.sprite_vbo);
  glBindVertexArray(m.sprite_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.sprite_vbo);
  glEnableVertexAttribArray(0);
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
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, r)));
  glBindVertexArray(0);

  Impl::make_texture(m.white, Impl::solid(255, 255, 255), true, false);
  Impl::make_texture(m.magenta, Impl::solid(255, 0, 255), true, false);
  m.fallback.desc = fallback_material();
  // The game's left-handed view flips the screen's winding: outward faces turn clockwise.
  glFrontFace(GL_CW);
  engine_.provide<GlRenderer>(this);
}

GlRenderer::~GlRenderer() {
  if (engine_.service<GlRenderer>() == this) engine_.provide<GlRenderer>(nullptr);
  if (!impl_) return;
  Impl& m = *impl_;
  m.destroy_framebuffers();
  for (auto& g : m.meshes) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  std::set<GLuint> textures{m.white.id, m.magenta.id};
  for (auto& [k, t] : m.textures) textures.insert(t.id);
  for (auto& [k, t] : m.texts) textures.insert(t.texture.id);
  for (auto& [k, t] : m.runtime_images) textures.insert(t.texture.id);
  for (GLuint t : textures)
    if (t) glDeleteTextures(1, &t);
  for (Program* p : {&m.mesh_program, &m.shadow_program, &m.sky_program, &m.sprite_program, &m.ui_program})
    if (p->id) glDeleteProgram(p->id);
  GLuint vaos[] = {m.empty_vao, m.sprite_vao, m.ui_vao};
  glDeleteVertexArrays(3, vaos);
  GLuint buffers[] = {m.sprite_vbo, m.ui_vbo};
  glDeleteBuffers(2, buffers);
}

void GlRenderer::set_target_size(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == width_ && height == height_ && impl_->draw_fbo) return;
  std::string error;
  if (!impl_->make_framebuffers(width, height, error)) error_ = error;
  width_ = width;
  height_ = height;
}

void GlRenderer::draw() {
  if (drawing_) render();
}

void GlRenderer::bind_target() {
  glBindFramebuffer(GL_FRAMEBUFFER, impl_->draw_fbo);
  glViewport(0, 0, width_, height_);
}

void GlRenderer::render() {
  if (!ok() || !impl_->draw_fbo) return;
  Impl& m = *impl_;
  ++m.frame;
  m.draw_calls = 0;
  m.cameras.clear();
  m.points.clear();
  m.mesh_items.clear();
  m.emitters.clear();
  m.trails.clear();
  m.widgets.clear();
  m.sun = nullptr;
  for (GameObject* root : engine_.roots()) m.gather(*root, Mat4::identity());

  bind_target();
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glStencilMask(0xff);
  std::stable_sort(m.cameras.begin(), m.cameras.end(), [](const Impl::CameraItem& a, const Impl::CameraItem& b) {
    return a.camera->depth < b.camera->depth;
  });
  if (m.cameras.empty()) {
    glClearColor(0.05f, 0.05f, 0.07f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  for (std::size_t i = 0; i < m.cameras.size(); ++i) m.draw_camera(m.cameras[i], i == 0);
  m.draw_ui();
  m.drop_stale_text();
  glBindVertexArray(0);
  glUseProgram(0);
  draw_calls_ = m.draw_calls;
}

void GlRenderer::present(const Viewport& vp, int window_width, int window_height) {
  if (!ok() || !impl_->draw_fbo) return;
  impl_->resolve();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, window_width, window_height);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->resolve_fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width_, height_, vp.x, vp.y, vp.x + vp.width, vp.y + vp.height, GL_COLOR_BUFFER_BIT,
                    vp.width == width_ && vp.height == height_ ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlRenderer::read_pixels(Image& out) {
  if (!ok() || !impl_->draw_fbo) return false;
  impl_->resolve();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->resolve_fbo);
  Image img;
  img.width = width_;
  img.height = height_;
  img.rgba.resize(static_cast<std::size_t>(width_) * height_ * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, impl_->draw_fbo);
  // GL rows run from the bottom; pictures from the top.
  std::size_t row = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> tmp(row);
  for (int y = 0; y < height_ / 2; ++y) {
    std::uint8_t* a = img.rgba.data() + y * row;
    std::uint8_t* b = img.rgba.data() + (height_ - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  out = std::move(img);
  return true;
}

}  // namespace flick
