// gl_framebuffers.cpp — the game's own framebuffer (multisampled, resolved into a plain one),
// presenting it in the window with bars, and reading it back for screenshots.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "backends/gl/gl_renderer_impl.h"

namespace flick {

namespace {

// Has a single level, so the filter must be plain linear: GL's default minifying filter expects
// mipmaps and would leave the texture incomplete. Clamping keeps filtered reads at one edge from
// blending in the opposite one.
GLuint make_color_texture(int w, int h) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

}  // namespace

// Replaces the framebuffers with ones for a w × h target. The resolve pair is made first, then the
// drawing one, with the wanted samples and, failing that, with none. On false, error is set and
// draw_fbo is 0, which the drawing and reading methods test for.
bool GlRenderer::Impl::make_framebuffers(int w, int h, std::string& error) {
  destroy_framebuffers();
  width = w;
  height = h;
  scene_width = w;
  scene_height = h;
  resolve_color = make_color_texture(w, h);
  glGenFramebuffers(1, &resolve_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, resolve_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolve_color, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "the game's framebuffer cannot be made";
    return false;
  }
  // Each try is capped by what GL offers: a wish for 4 samples with a limit of 2 gives 2. The
  // second try, with 0, takes the texture path instead of the renderbuffer.
  for (int want : {options.samples, 0}) {
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    samples = std::clamp(want, 0, static_cast<int>(max_samples));
    glGenFramebuffers(1, &draw_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, draw_fbo);
    if (samples > 0) {
      glGenRenderbuffers(1, &draw_color);
      glBindRenderbuffer(GL_RENDERBUFFER, draw_color);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, draw_color);
    } else {
      // Not multisampled: the picture is a texture the post pass reads, maybe a smaller one.
      float scale = std::clamp(options.render_scale, 0.5f, 1.0f);
      // A 1280 × 720 target at scale 0.75 gives a 960 × 540 scene.
      scene_width = std::max(1, static_cast<int>(std::lround(w * scale)));
      scene_height = std::max(1, static_cast<int>(std::lround(h * scale)));
      draw_texture = make_color_texture(scene_width, scene_height);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, draw_texture, 0);
    }
    glGenRenderbuffers(1, &draw_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, draw_depth);
    // Depth and stencil must match the colour attachment's sample count; with 0 samples this call
    // gives ordinary single-sample storage.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, scene_width, scene_height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, draw_depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
      // A smaller scene needs the post pass even with fxaa off, since that pass is what brings it
      // to the target's size.
      smoothing = samples == 0 && (options.fxaa || scene_width != w || scene_height != h);
      return true;
    }
    // Clears the failed try away, so the next one starts from zero names and the full scene size.
    glDeleteFramebuffers(1, &draw_fbo);
    if (draw_color) glDeleteRenderbuffers(1, &draw_color);
    if (draw_texture) glDeleteTextures(1, &draw_texture);
    glDeleteRenderbuffers(1, &draw_depth);
    draw_fbo = draw_color = draw_texture = draw_depth = 0;
    scene_width = w;
    scene_height = h;
    // With options.samples at 0 the second try would only repeat the first.
    if (want == 0) break;
  }
  error = "the game's framebuffer cannot be made";
  return false;
}

// Zeroing the names lets this run again without deleting anything twice, and marks the renderer as
// having no framebuffer.
void GlRenderer::Impl::destroy_framebuffers() {
  if (draw_fbo) glDeleteFramebuffers(1, &draw_fbo);
  if (draw_color) glDeleteRenderbuffers(1, &draw_color);
  if (draw_texture) glDeleteTextures(1, &draw_texture);
  if (draw_depth) glDeleteRenderbuffers(1, &draw_depth);
  if (resolve_fbo) glDeleteFramebuffers(1, &resolve_fbo);
  if (resolve_color) glDeleteTextures(1, &resolve_color);
  draw_fbo = draw_color = draw_texture = draw_depth = resolve_fbo = resolve_color = 0;
  smoothing = false;
}

// Without the post pass the UI goes over the scene in draw_fbo, multisampled or not. With it, the
// UI goes where that pass writes: the window (framebuffer 0) or resolve_fbo.
GLuint GlRenderer::Impl::ui_fbo() const {
  if (!smoothing) return draw_fbo;
  return fills_window ? 0 : resolve_fbo;
}

// A result of 0 means the picture is already in the window, which present() checks for. With
// multisampling, resolve() must run first or resolve_fbo holds an older picture.
GLuint GlRenderer::Impl::picture_fbo() const {
  // Multisampled or smoothed, the finished picture is the resolved one; otherwise it is drawn
  // where it stays.
  if (smoothing) return ui_fbo();
  return samples > 0 ? resolve_fbo : draw_fbo;
}

// A multisampled blit cannot scale, so both rectangles are the same; scene and target sizes agree
// whenever samples is above 0. It changes the read and draw bindings, so callers bind again
// afterwards.
void GlRenderer::Impl::resolve() {
  if (samples == 0) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, draw_fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// Reads draw_texture and writes to a different framebuffer, as a pass may not sample the texture
// it draws into. It leaves depth, blend, cull and stencil tests off.
void GlRenderer::Impl::smooth_edges() {
  if (!smoothing) return;
  glBindFramebuffer(GL_FRAMEBUFFER, ui_fbo());
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  // A picture drawn smaller is stretched over the target with filtering, which softens its edges
  // as well; one of the target's size gets the edge-smoothing pass.
  bool stretched = scene_width != width || scene_height != height;
  GlProgram& p = stretched ? upscale_program : fxaa_program;
  if (!ready(p)) return;
  glUseProgram(p.id);
  glUniform1i(p.loc("u_picture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, draw_texture);
  // Core GL needs a vertex array bound even for a draw without attributes; the vertex shader makes
  // the three corners by itself.
  glBindVertexArray(empty_vao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++draw_calls;
}

// The scissor test goes off first because it would limit the clears. The colour's own alpha is
// ignored, so the picture is opaque.
void GlRenderer::Impl::clear_picture(const Color& c) {
  glDisable(GL_SCISSOR_TEST);
  glClearColor(c.r, c.g, c.b, 1);
  glBindFramebuffer(GL_FRAMEBUFFER, draw_fbo);
  glViewport(0, 0, scene_width, scene_height);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // Smoothed or stretched, a picture of one colour stays that colour.
  if (smoothing) {
    // The post pass is skipped in such a frame, so its target is cleared directly, at the full
    // size.
    glBindFramebuffer(GL_FRAMEBUFFER, ui_fbo());
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT);
  }
}

// Sizes below 1 become 1, so a window shrunk to nothing still gets valid storage. An unchanged
// size returns early only while a framebuffer exists.
void GlRenderer::set_target_size(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == width_ && height == height_ && impl_->draw_fbo) return;
  std::string error;
  if (!impl_->make_framebuffers(width, height, error)) error_ = error;
  width_ = width;
  height_ = height;
}

bool GlRenderer::smoothing() const { return impl_->smoothing; }

// Rebuilds nothing, as ui_fbo() reads the flag at each call. Changing it between render() and
// present() would make present() look for the picture in the wrong place.
void GlRenderer::set_fills_window(bool on) { impl_->fills_window = on; }
bool GlRenderer::fills_window() const { return impl_->fills_window; }

// Uses the target's size, not the scene's, so the UI keeps full resolution over a stretched
// picture.
void GlRenderer::bind_target() {
  glBindFramebuffer(GL_FRAMEBUFFER, impl_->ui_fbo());
  glViewport(0, 0, width_, height_);
}

// Resolves, paints the bars if there are any, then copies the picture into the viewport.
void GlRenderer::present(const Viewport& vp, int window_width, int window_height) {
  if (!ok() || !impl_->draw_fbo) return;
  impl_->pass_timer.begin();
  if (impl_->picture_fbo() == 0) {
    impl_->pass_timer.mark("present");  // drawn in the window already
    return;
  }
  impl_->resolve();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, window_width, window_height);
  // Scissoring would cut both the clear and the blit.
  glDisable(GL_SCISSOR_TEST);
  // The window is cleared only if the viewport leaves part of it uncovered: an 800 × 450 picture
  // at y 75 in an 800 × 600 window leaves two bars of 75 rows.
  if (vp.x > 0 || vp.y > 0 || vp.width < window_width || vp.height < window_height) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->picture_fbo());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // At equal sizes the copy is exact, pixel for pixel; otherwise it is filtered.
  glBlitFramebuffer(0, 0, width_, height_, vp.x, vp.y, vp.x + vp.width, vp.y + vp.height, GL_COLOR_BUFFER_BIT,
                    vp.width == width_ && vp.height == height_ ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  impl_->pass_timer.mark("present");
}

// The picture is built in a local image and moved out at the end, so out is untouched when this
// returns false.
bool GlRenderer::read_pixels(Image& out) {
  if (!ok() || !impl_->draw_fbo) return false;
  impl_->resolve();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->picture_fbo());
  Image img;
  img.width = width_;
  img.height = height_;
  img.rgba.resize(static_cast<std::size_t>(width_) * height_ * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  // Puts back the drawing target, since resolve() and the read have moved the bindings.
  bind_target();
  // GL rows run from the bottom; pictures from the top.
  std::size_t row = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> tmp(row);
  // Swaps rows from the outside in: with 5 rows, 0 trades with 4 and 1 with 3, while row 2 stays.
  for (int y = 0; y < height_ / 2; ++y) {
    std::uint8_t* a = img.rgba.data() + y * row;
    std::uint8_t* b = img.rgba.data() + (height_ - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  // Blending can leave any alpha in the framebuffer, which would make the screenshot partly
  // see-through.
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  out = std::move(img);
  return true;
}

}  // namespace flick
