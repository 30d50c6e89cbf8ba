// gl_effects.cpp — particles and trails, drawn after a camera's surfaces as camera-facing
// quads: glowing ones add light, covering ones blend over (premultiplied colour).
#include <algorithm>
#include <cmath>

#include "backends/gl/gl_renderer_impl.h"

namespace flick {

// Turns particles and trails into world-space triangles in two lists, glow and cover, then draws
// each list with one call. It leaves culling off and its own blend function set, so later drawing
// must set what it needs.
void GlRenderer::Impl::draw_effects(const Mat4& view_proj, Vec3 eye, Vec3 right, Vec3 up) {
  std::vector<SpriteVertex> glow, cover;
  // ax and ay are half extents from the centre c, so the quad is twice as wide and high as they
  // are long.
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
        // The half length follows speed: at 10 units/s it is 0.6, so the streak is 1.2 long. The
        // cross product with the line from the eye turns its flat side to the camera.
        Vec3 along = p.velocity * 0.06f;
        Vec3 side = along.cross(p.position - eye).normalized() * (h * 0.5f);
        // Keeps a slow streak at least as long as the particle's size.
        if (along.length() < h) along = along.normalized() * h;
        push_quad(out, p.position, side, along, p.color, 0);
      } else if (e->style == ParticleStyle::kConfetti) {
        float c = std::cos(p.spin), s = std::sin(p.spin);
        // Turns the quad by spin within the camera's plane; its height is 0.6 of its width.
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
        // The direction runs between the neighbours on both sides, or from the point itself at an
        // end. Adjoining segments thus compute the same edge at their shared point and leave no
        // gap.
        Vec3 dir = (pts[std::min(k + 1, pts.size() - 1)].position - pts[k == 0 ? 0 : k - 1].position).normalized();
        // Age runs from 0 to 1: a point 0.5 s old in a 2 s trail has 0.25, so a width going from
        // 0.4 to 0 is 0.3 there.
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
  // Checked before any GL state is touched, so a frame without effects changes nothing.
  if ((glow.empty() && cover.empty()) || !ready(sprite_program)) return;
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
  // Covering quads go first, so that they cannot hide the light added after them. Within a list
  // nothing is sorted by depth.
  flush(cover, false);
  flush(glow, true);
}

}  // namespace flick
