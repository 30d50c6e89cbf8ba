// gl_ui_pass.cpp — the UI toolkit's widgets over the scene, in depth order, against the logical
// screen: sprites (nine-sliced when they say so), runtime textures and labels, batched by texture.
#include <algorithm>
#include <cmath>

#include "backends/gl/gl_renderer_impl.h"
#include "platform/ui/ui_sprite.h"
#include "platform/ui/ui_texture.h"

namespace flick {

void GlRenderer::Impl::ui_quad(std::vector<UiVertex>& out, float x0, float y0, float x1, float y1, float u0, float v0,
                               float u1, float v1, const Color& c) {
  UiVertex q[4] = {{x0, y0, u0, v0, c.r, c.g, c.b, c.a},
                   {x1, y0, u1, v0, c.r, c.g, c.b, c.a},
                   {x1, y1, u1, v1, c.r, c.g, c.b, c.a},
                   {x0, y1, u0, v1, c.r, c.g, c.b, c.a}};
  int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i : order) out.push_back(q[i]);
}

// A picture in a rectangle; with a border, its corners keep their size and its edges stretch
// one way only. GlTexture rows run from the top, logical y from the bottom.
void GlRenderer::Impl::ui_image(std::vector<UiVertex>& out, const UIRect& r, const GlTexture& t, const Color& c) {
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
    for (int j = 0; j < 3; ++j) ui_quad(out, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], c);
}

void GlRenderer::Impl::draw_ui() {
  if (widgets.empty() || !ready(ui_program)) return;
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
    if (component_is<UISprite>(*w)) {
      auto* sprite = static_cast<UISprite*>(w);
      if (sprite->color().a <= 0) continue;
      const GlTexture* t = sprite->image().empty() ? &white : sprite_texture(sprite->image());
      use(t->id);
      ui_image(batch, r, *t, sprite->color());
    } else if (component_is<UITexture>(*w)) {
      auto* tex = static_cast<UITexture*>(w);
      if (const GlTexture* t = runtime_texture(tex->image())) {
        use(t->id);
        ui_image(batch, r, *t, tex->color());
      }
    } else if (component_is<UILabel>(*w)) {
      auto* label = static_cast<UILabel*>(w);
      if (label->color().a <= 0) continue;
      int wrap = r.width > 1 ? static_cast<int>(std::lround(r.width * s)) : 0;
      int box_height = r.height > 1 ? static_cast<int>(std::lround(r.height * s)) : 0;
      const GlTexture* t = label_picture(*label, wrap, box_height);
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

}  // namespace flick
