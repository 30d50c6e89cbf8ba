// frame_service.h — engine-level services that take part in the frame at fixed points: the UI
// toolkit's event system after input, the renderer at draw time, the debug overlay around the
// overlay phase.
#pragma once

namespace flick {

class FrameService {
 public:
  virtual ~FrameService() = default;
  // After the input source filled the frame's input, before anything else reads it.
  virtual void after_input() {}
  // Draws the scene (windowed runs).
  virtual void draw() {}
  // Around the components' overlay drawing.
  virtual void begin_overlay() {}
  virtual void end_overlay() {}
  // After the end-of-frame flush.
  virtual void end_frame() {}
};

}  // namespace flick
