// gl_scene_pass.cpp — the 3D part of the frame: the scene is gathered once (cameras, lights,
// surfaces, effects, widgets), then each camera draws its view in depth order.
//
// [SECTION] gather         what each frame draws, walked from the roots
// [SECTION] draw_camera    clear; the sun and the nearest point lights; solid surfaces near to
//                          far; the sky at the far plane; ground shadows; see-through surfaces far
//                          to near; then the effects
// [SECTION] draw_mesh      one surface with its material
#include <algorithm>
#include <cmath>

#include "backends/gl/gl_renderer_impl.h"
#include "backends/gl/gl_shaders.h"

namespace flick {

// Depth-first walk that only appends, so the lists must be empty and sun null before a frame's
// walk starts. A dead or inactive object returns before its children are reached, which hides its
// whole subtree. The items keep raw component pointers, so the scene must not lose components
// between this walk and the last camera's draw.
void GlRenderer::Impl::gather(GameObject& o, const Mat4& parent) {
  if (!o.alive() || !o.active()) return;
  // The parent's matrix stands on the left, so the local transform applies first and scale and
  // rotation are inherited down the tree.
  Mat4 world = parent * Mat4::trs(o.local_position(), o.local_rotation(), o.local_scale());
  // Components are told apart by their type tags (component.h), not by a dynamic_cast each.
  for (const auto& c : o.components()) {
    Component* comp = c.get();
    if (!comp->alive() || !comp->enabled()) continue;
    if (component_is<MeshRenderer>(*comp))
      mesh_items.push_back({static_cast<MeshRenderer*>(comp), world});
    else if (component_is<UIWidget>(*comp))
      widgets.push_back(static_cast<UIWidget*>(comp));
    else if (component_is<Camera>(*comp))
      cameras.push_back({static_cast<Camera*>(comp), world});
    else if (component_is<Light>(*comp))
      points.push_back({world.transform_point({0, 0, 0}), static_cast<Light*>(comp)});
    else if (component_is<DirectionalLight>(*comp)) {
      // The first enabled directional light in walk order becomes the sun, an object's own
      // components coming before its children's; later ones are ignored.
      if (!sun) {
        sun = static_cast<DirectionalLight*>(comp);
        sun_world = world;
      }
    } else if (component_is<ParticleEmitter>(*comp))
      emitters.push_back(static_cast<ParticleEmitter*>(comp));
    else if (component_is<TrailRenderer>(*comp))
      trails.push_back(static_cast<TrailRenderer*>(comp));
  }
  for (GameObject* child : o.children()) gather(*child, world);
}

// Relies on gather having filled the lists, which it reads without changing, so several cameras
// can draw the same frame. The stages share GL state and their order matters: solid surfaces lay
// down the depth that the sky, shadows and see-through surfaces are tested against.
void GlRenderer::Impl::draw_camera(const CameraItem& item, bool first) {
  Camera& cam = *item.camera;
  Vec3 eye = item.world.transform_point({0, 0, 0});
  Quat rotation = cam.game_object().rotation();
  float aspect = height > 0 ? static_cast<float>(width) / height : 1;
  // Keeps the projection's depth range from collapsing: near 0 and far 0 become 0.01 and 0.11.
  float near_clip = std::max(cam.near_clip, 0.01f), far_clip = std::max(cam.far_clip, near_clip + 0.1f);
  Mat4 view = Mat4::view(eye, rotation);
  Mat4 proj = Mat4::perspective(std::clamp(cam.field_of_view, 1.0f, 179.0f), aspect, near_clip, far_clip);
  Mat4 view_proj = proj * view;
  Vec3 cam_right = rotation.rotate({1, 0, 0}), cam_up = rotation.rotate({0, 1, 0});

  // The first camera clears colour whatever its flag says, since there is no earlier view to keep.
  // A later one with clear_depth_only draws over the picture so far. Stencil is cleared either way
  // because the shadow stage below counts on finding zeros.
  if (first || !cam.clear_depth_only) {
    glClearColor(cam.clear_color.r, cam.clear_color.g, cam.clear_color.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  // Without a sun these defaults hold: black sunlight, a neutral ambient and a shadow strength of
  // 0, which skips the shadow stage.
  Vec3 sun_dir{0.3f, -0.8f, 0.5f};  // the way sunlight travels
  Color sun_color{0, 0, 0, 1}, amb_sky{0.6f, 0.6f, 0.65f, 1}, amb_ground{0.3f, 0.3f, 0.3f, 1};
  float shadow_strength = 0, plane_y = 0;
  if (sun) {
    sun_dir = sun_world.transform_direction({0, 0, 1}).normalized();
    // A negative intensity counts as 0, so the sun cannot darken a surface. The ambient colours
    // are not scaled by it.
    float k = std::max(sun->intensity, 0.0f);
    sun_color = {sun->color.r * k, sun->color.g * k, sun->color.b * k, 1};
    amb_sky = sun->ambient_sky;
    amb_ground = sun->ambient_ground;
    shadow_strength = std::clamp(sun->shadow_strength, 0.0f, 1.0f);
    plane_y = sun->shadow_plane_y;
  }
  // The surface and sky shaders take the direction towards the sun; the shadow shader takes
  // sun_dir, the way the light travels.
  Vec3 to_sun = -sun_dir;

  // Every surface to draw this view, solid ones first, then the see-through ones far to near.
  std::vector<MeshDraw> solid, clear;
  for (const MeshItem& item : mesh_items) {
    MeshRenderer& r = *item.renderer;
    // Sorting uses the distance from the eye to the mesh's origin, not to its nearest point, so
    // large overlapping see-through surfaces can sort differently from how they look. The final
    // alpha decides the list: an opaque material drawn with a renderer alpha of 0.5 goes to the
    // see-through one. Alpha inside a texture is not looked at, so such a material has to set
    // transparent to be blended.
    auto add_mesh = [&](const GpuMesh* mesh, const Mat4& m, const GlMaterial* mat, Color color, bool shadows) {
      if (!mat) mat = &default_material();
      MeshDraw d{mesh, m, mat, times(mat->desc.color, color), shadows, 0};
      d.distance = (m.transform_point({0, 0, 0}) - eye).length();
      (mat->desc.transparent || d.color.a < 0.999f ? clear : solid).push_back(d);
    };
    auto add = [&](MeshShape shape, const Mat4& m, const GlMaterial* mat, Color color, bool shadows) {
      add_mesh(&meshes[static_cast<int>(shape)], m, mat, color, shadows);
    };
    const GlMaterial* own = material(r.material);
    if (r.shape == MeshShape::kMesh) {
      // A mesh that cannot be had is drawn as a shadowless box with the fallback material, so the
      // object still shows where it stands.
      if (const GpuMesh* mesh = mesh_file(r.model))
        add_mesh(mesh, item.world, own, r.color, r.cast_shadows);
      else
        add(MeshShape::kBox, item.world, &fallback, {1, 1, 1, 1}, false);
      continue;
    }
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
      // A part without a material of its own takes the renderer's, and if that is null too,
      // add_mesh puts in the default. The renderer's colour tints each part, and a part casts a
      // shadow only when both flags allow it.
      const GlMaterial* pm = part.material.empty() ? own : material(MaterialRef{part.material});
      add(part.shape, item.world * Mat4::trs(part.position, part.rotation, part.scale), pm, times(part.color, r.color),
          r.cast_shadows && part.cast_shadows);
    }
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Culling may still be off from a double-sided surface in the previous view.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The view's uniforms go to each surface shader variant the first time it draws in this view.
  ViewUniforms& u = view_uniforms;
  // A new serial makes each variant's stored view out of date, so use_mesh_program uploads the
  // uniforms again. The fields below must all be set before the first draw_mesh, because a variant
  // uploads them once per view.
  ++view_serial;
  current_mesh_program = nullptr;
  u.view_proj = view_proj;
  u.eye = eye;
  u.to_sun = to_sun;
  u.sun_color = sun_color;
  u.amb_sky = amb_sky;
  u.amb_ground = amb_ground;
  u.fog_color = cam.sky_horizon;
  // Fog with an end at or before its start is sent as 0 and 0, which fails the shader's end >
  // start test and turns fog off without a division by zero.
  bool fog = cam.fog_end > cam.fog_start;
  u.fog_start = fog ? cam.fog_start : 0;
  u.fog_end = fog ? cam.fog_end : 0;
  // The point lights nearest the eye that give any light. Effects fade a light on past zero (its
  // intensity goes on falling): below zero it gives no light, and never takes any away.
  std::vector<PointItem> lit;
  for (const PointItem& p : points)
    if (p.light->intensity > 0 && p.light->range > 0) lit.push_back(p);  // a faded-out light gives none
  // Nearness is measured from the eye and not from each surface, so one set of lights serves the
  // whole view. With ten lights and a limit of eight, the two farthest from the eye are dropped,
  // even if they stand beside a visible surface.
  std::sort(lit.begin(), lit.end(), [&](const PointItem& a, const PointItem& b) {
    return (a.position - eye).length() < (b.position - eye).length();
  });
  if (lit.size() > static_cast<std::size_t>(gl_shaders::kMaxPointLights)) lit.resize(gl_shaders::kMaxPointLights);
  // The whole arrays are uploaded, so slots past light_count are zeroed rather than left with an
  // earlier view's lights.
  std::fill(std::begin(u.light_pos), std::end(u.light_pos), 0.0f);
  std::fill(std::begin(u.light_color), std::end(u.light_color), 0.0f);
  for (std::size_t i = 0; i < lit.size(); ++i) {
    const Light& l = *lit[i].light;
    // Positions are packed four floats to a light, with the range in the fourth, and colours
    // three: light 2 fills light_pos 8 to 11 and light_color 6 to 8.
    u.light_pos[i * 4 + 0] = lit[i].position.x;
    u.light_pos[i * 4 + 1] = lit[i].position.y;
    u.light_pos[i * 4 + 2] = lit[i].position.z;
    u.light_pos[i * 4 + 3] = l.range;
    u.light_color[i * 3 + 0] = l.color.r * l.intensity;
    u.light_color[i * 3 + 1] = l.color.g * l.intensity;
    u.light_color[i * 3 + 2] = l.color.b * l.intensity;
  }
  u.light_count = static_cast<int>(lit.size());

  // Near to far, so that hidden surfaces fail the depth test before they are shaded.
  std::sort(solid.begin(), solid.end(), [](const MeshDraw& a, const MeshDraw& b) { return a.distance < b.distance; });
  for (const MeshDraw& d : solid) draw_mesh(d);
  // Skipped when the colour was kept, since the sky would cover the earlier camera's picture
  // wherever this view drew nothing.
  if (cam.sky && (first || !cam.clear_depth_only) && ready(sky_program)) {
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
    // The shader builds its one oversized triangle from gl_VertexID and reads no attributes, but a
    // core profile still needs a vertex array bound to draw.
    glBindVertexArray(empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++draw_calls;
    glDepthMask(GL_TRUE);
    // Another program is bound now. Without this reset use_mesh_program could skip glUseProgram
    // and send mesh uniforms to the sky program.
    current_mesh_program = nullptr;
  }
  pass_timer.mark("scene");

  // The sun must travel downwards for a shadow to land on the plane. For low suns the shader
  // divides by at least 0.2, so at a sun_dir.y of -0.1 a shadow reaches half as far as a true
  // projection.
  if (shadow_strength > 0 && sun_dir.y < -0.05f && ready(shadow_program)) {
    // Each pixel of ground darkens once, however many shapes overlap there.
    glEnable(GL_STENCIL_TEST);
    // A pixel passes while its count is 0 and is then raised to 1, so later shapes fail there. A
    // fragment that fails the depth test leaves the count alone.
    glStencilFunc(GL_EQUAL, 0, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glEnable(GL_BLEND);
    // Darkens colour only: a strength of 0.4 leaves 60% of what was there, and the target's alpha
    // stays as it was.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    // Flattening can turn a triangle to face either way, so both sides are drawn.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the flattened shapes towards the eye in depth, so they do not flicker against ground
    // lying on the same plane.
    glPolygonOffset(-2, -2);
    glUseProgram(shadow_program.id);
    glUniformMatrix4fv(shadow_program.loc("u_view_proj"), 1, GL_FALSE, view_proj.data());
    glUniform3f(shadow_program.loc("u_light_dir"), sun_dir.x, sun_dir.y, sun_dir.z);
    glUniform1f(shadow_program.loc("u_plane_y"), plane_y);
    glUniform1f(shadow_program.loc("u_strength"), shadow_strength);
    for (const MeshDraw& d : solid) {
      if (!d.cast_shadows || d.material->desc.unlit) continue;
      // Judged by the mesh's origin alone: anything centred more than 0.01 below the plane casts
      // nothing, even if part of it rises above.
      if (d.model.transform_point({0, 0, 0}).y < plane_y - 0.01f) continue;
      glUniformMatrix4fv(shadow_program.loc("u_model"), 1, GL_FALSE, d.model.data());
      glBindVertexArray(d.mesh->vao);
      glDrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
      ++draw_calls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_STENCIL_TEST);
    current_mesh_program = nullptr;
  }
  pass_timer.mark("shadow");

  // Blending depends on order, so the farthest surface goes first and nearer ones are laid over
  // it.
  std::sort(clear.begin(), clear.end(), [](const MeshDraw& a, const MeshDraw& b) { return a.distance > b.distance; });
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // See-through surfaces are still hidden by solid ones but write no depth, so they do not cut
  // each other out.
  glDepthMask(GL_FALSE);
  for (const MeshDraw& d : clear) draw_mesh(d);
  pass_timer.mark("see-through");

  draw_effects(view_proj, eye, cam_right, cam_up);
  pass_timer.mark("effects");
  // glClear obeys the depth mask, so leaving it off would make the next camera's depth clear do
  // nothing.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// One shared instance that lives as long as the program, so the pointers MeshDraw keeps to it stay
// valid.
const GlMaterial& GlRenderer::Impl::default_material() {
  static const GlMaterial m{};
  return m;
}

// Fills in the sources the first time a variant is asked for, a null vertex source marking one not
// yet set up. Callers still have to pass the result through ready() before drawing.
GlProgram& GlRenderer::Impl::mesh_variant(bool points) {
  GlProgram& p = points ? mesh_points_program : mesh_program;
  if (!p.vertex) {
    p.vertex = gl_shaders::kMeshVertex;
    p.fragment = gl_shaders::kMeshFragment;
    p.defines = points ? "#define POINTS\n" : "";
  }
  return p;
}

// The answers from ready() are ignored here because the drawing code asks again before it uses a
// program.
void GlRenderer::Impl::link_ahead(bool points) {
  linked_ahead = true;
  for (GlProgram* p : {&mesh_variant(false), &sky_program, &shadow_program, &sprite_program, &ui_program}) ready(*p);
  if (points) ready(mesh_variant(true));
}

// Binding and uploading are tracked apart. current_mesh_program avoids binding the same program
// twice, while each program remembers the view it last received, since GL keeps uniform values per
// program. Returns null when even the plain variant is not ready.
GlProgram* GlRenderer::Impl::use_mesh_program(bool points) {
  namespace s = gl_shaders;
  // Without its point-light variant the plain one draws (a view's point lights are then left out).
  GlProgram* program = points && ready(mesh_variant(true)) ? &mesh_variant(true) : &mesh_variant(false);
  if (!ready(*program)) return nullptr;
  GlProgram& p = *program;
  if (&p != current_mesh_program) {
    glUseProgram(p.id);
    current_mesh_program = &p;
  }
  // This must follow the glUseProgram above, as glUniform calls write to the bound program.
  if (p.view != view_serial) {
    const ViewUniforms& u = view_uniforms;
    glUniformMatrix4fv(p.loc("u_view_proj"), 1, GL_FALSE, u.view_proj.data());
    glUniform3f(p.loc("u_eye"), u.eye.x, u.eye.y, u.eye.z);
    glUniform3f(p.loc("u_sun_dir"), u.to_sun.x, u.to_sun.y, u.to_sun.z);
    glUniform3f(p.loc("u_sun_color"), u.sun_color.r, u.sun_color.g, u.sun_color.b);
    glUniform3f(p.loc("u_ambient_sky"), u.amb_sky.r, u.amb_sky.g, u.amb_sky.b);
    glUniform3f(p.loc("u_ambient_ground"), u.amb_ground.r, u.amb_ground.g, u.amb_ground.b);
    glUniform1i(p.loc("u_texture"), 0);
    glUniform3f(p.loc("u_fog_color"), u.fog_color.r, u.fog_color.g, u.fog_color.b);
    glUniform2f(p.loc("u_fog"), u.fog_start, u.fog_end);
    glUniform1i(p.loc("u_light_count"), u.light_count);
    glUniform4fv(p.loc("u_light_pos"), s::kMaxPointLights, u.light_pos);
    glUniform3fv(p.loc("u_light_color"), s::kMaxPointLights, u.light_color);
    p.view = view_serial;
  }
  return &p;
}

// Serves both the solid and the see-through lists; blending and depth writes are the caller's to
// set. The surface is skipped when no program is ready.
void GlRenderer::Impl::draw_mesh(const MeshDraw& d) {
  const MaterialDesc& m = d.material->desc;
  GlProgram* program = use_mesh_program(view_uniforms.light_count > 0);
  if (!program) return;
  GlProgram& p = *program;
  // Set for each surface, so a double-sided one does not leave culling off for the next.
  if (m.double_sided)
    glDisable(GL_CULL_FACE);
  else
    glEnable(GL_CULL_FACE);
  glUniformMatrix4fv(p.loc("u_model"), 1, GL_FALSE, d.model.data());
  auto nm = d.model.normal_matrix();
  glUniformMatrix3fv(p.loc("u_normal_matrix"), 1, GL_FALSE, nm.data());
  glUniform2f(p.loc("u_tiling"), m.tiling.x, m.tiling.y);
  glUniform4f(p.loc("u_color"), d.color.r, d.color.g, d.color.b, d.color.a);
  glUniform3f(p.loc("u_emissive"), m.emissive.r, m.emissive.g, m.emissive.b);
  glUniform1f(p.loc("u_unlit"), m.unlit ? 1.0f : 0.0f);
  glUniform1f(p.loc("u_specular"), m.specular);
  // GLSL leaves pow(0, 0) undefined, and the highlight's base can be 0, so the exponent is kept at
  // 1 or more.
  glUniform1f(p.loc("u_shininess"), std::max(m.shininess, 1.0f));
  glUniform1f(p.loc("u_cutoff"), m.alpha_cutoff);
  glActiveTexture(GL_TEXTURE0);
  // An untextured surface binds the white texture, so the previous surface's does not stay on the
  // unit.
  glBindTexture(GL_TEXTURE_2D, d.material->texture ? d.material->texture->id : white.id);
  glUniform1f(p.loc("u_use_texture"), d.material->texture ? 1.0f : 0.0f);
  glBindVertexArray(d.mesh->vao);
  glDrawElements(GL_TRIANGLES, d.mesh->count, GL_UNSIGNED_INT, nullptr);
  ++draw_calls;
}

}  // namespace flick
