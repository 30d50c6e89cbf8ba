// gl_renderer.h — draws the scene and the UI toolkit's widgets with OpenGL 3.3 core (or OpenGL
// ES 3.0; the shaders are written for both), loaded through libepoxy.
//
// Each frame it reads the scene: the cameras, the sun (DirectionalLight) and the point lights
// (Light) whose intensity effects animate, mesh renderers with their materials, particle
// emitters, trails, then the labels, sprites and textures of the UI toolkit laid out against the
// logical screen. Everything is drawn into the game's own framebuffer at the size of the game
// screen, multisampled or, without multisampling, with its edges smoothed by a post pass under
// the UI; present() scales it into the window with bars, and read_pixels() gives the picture for
// screenshots. Game code never calls GL.
//
// A material, texture or model file that cannot be used is one error line and a magenta
// stand-in; a font that cannot be used falls back to the default font (the text backend says so).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backends/sdl/letterbox.h"
#include "platform/media/image.h"
#include "platform/runtime/frame_service.h"

namespace flick {

class Engine;
class ImageDecoder;
class TextRasterizer;

struct GlRendererOptions {
  bool gles = false;                // the context is OpenGL ES 3.0
  ImageDecoder* decoder = nullptr;  // texture files; nullptr: every texture is the stand-in
  TextRasterizer* text = nullptr;   // labels; nullptr: labels are not drawn
  int samples = 4;                  // multisampling of the game's framebuffer (0: none)
  bool fxaa = true;                 // without multisampling, smooth edges by a post pass
  // Without multisampling, the 3D picture may be drawn smaller than the target (0.5 to 1 of its
  // sides) and stretched over it by the post pass, under the UI, which stays sharp: pixels are
  // what a software rasteriser pays for.
  float render_scale = 1;
};

class GlRenderer : public FrameService {
 public:
  // Needs a current GL context; check ok() before use. The window module puts it at its place in
  // the run's service list (WindowPresenter::add_services, app/service_list.h), which provides it
  // and so joins it to the frame.
  GlRenderer(Engine& engine, const GlRendererOptions& options);
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // False (with the reason) when the shaders or the framebuffer could not be made.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // The size in pixels of the game's framebuffer (the game screen in the window, or the logical
  // size for screenshots).
  void set_target_size(int width, int height);
  int target_width() const { return width_; }
  int target_height() const { return height_; }
  // When the game's framebuffer fills the whole window at its size (no bars), a picture finished
  // by the post pass is drawn, with the UI, straight into the window, and present() has nothing
  // left to copy.
  void set_fills_window(bool on);
  bool fills_window() const;
  // Whether draw() renders each frame (screenshot runs render only their last frame).
  void set_drawing(bool on) { drawing_ = on; }
  bool drawing() const { return drawing_; }
  // The next `frames` frames that draw() renders show only the first camera's clear colour:
  // nothing that has to be loaded or compiled first. A played window's first frame is on screen
  // at once this way, before the scene's textures, meshes, fonts and shaders load in the next.
  // render() itself (screenshots) always draws everything.
  void set_bare_frames(int frames) { bare_frames_ = frames; }
  // Whether the last frame draw() rendered was such a frame.
  bool last_frame_bare() const { return last_bare_; }

  void draw() override;
  // Renders the scene as it is now into the game's framebuffer and leaves that bound, so the
  // debug overlay can draw over it.
  void render();
  // Binds the game's framebuffer for drawing.
  void bind_target();
  // Scales the game's framebuffer into the window's: black bars around `viewport`.
  void present(const Viewport& viewport, int window_width, int window_height);
  // The last rendered picture, top row first, opaque.
  bool read_pixels(Image& out);
  // Whether edges are smoothed by the post pass (the picture is not multisampled and it is on).
  bool smoothing() const;
  // Draw calls in the last render (a benchmark figure).
  int draw_calls() const { return draw_calls_; }

 private:
  struct Impl;
  Engine& engine_;
  GlRendererOptions options_;
  std::unique_ptr<Impl> impl_;
  std::string error_;
  int width_ = 0, height_ = 0;
  bool drawing_ = true;
  int bare_frames_ = 0;
  bool last_bare_ = false;
  int draw_calls_ = 0;
};

}  // namespace flick
