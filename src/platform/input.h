// input.h — the state of the primary pointer and the keys for the current frame.
//
// The pointer is the first mouse button on a desktop and the first touch on a phone, reported in
// the game's logical screen pixels with the origin at the bottom-left corner, so a swipe means the
// same on every display. An input source (the headless script, the window) fills it before the
// frame's input phase.
#pragma once

#include "platform/runtime/math.h"

namespace flick {

enum class InputScheme { kMouse, kTouch, kController };

struct PointerState {
  Vec2 position;
  bool held = false;       // down at the end of the frame
  bool went_down = false;  // went down during the frame
  bool came_up = false;    // came up during the frame
};

class Input {
 public:
  const PointerState& pointer() const { return pointer_; }
  Vec2 pointer_position() const { return pointer_.position; }
  bool pointer_went_down() const { return pointer_.went_down; }
  bool pointer_came_up() const { return pointer_.came_up; }
  bool pointer_held() const { return pointer_.held; }
  // The back key (Escape on a desktop) went down this frame.
  bool back_key_went_down() const { return back_key_; }

  // For input sources, before each frame.
  void begin_frame() {
    pointer_.went_down = pointer_.came_up = false;
    back_key_ = false;
  }
  void pointer_down(Vec2 p) {
    pointer_.position = p;
    pointer_.held = true;
    pointer_.went_down = true;
  }
  void pointer_move(Vec2 p) { pointer_.position = p; }
  void pointer_up(Vec2 p) {
    pointer_.position = p;
    pointer_.held = false;
    pointer_.came_up = true;
  }
  void press_back_key() { back_key_ = true; }
  // For the overlay layer: this frame, readers see the pointer up with nothing pressed or
  // released, and no back key (the position stays).
  void withhold_pointer_and_back_key() {
    pointer_.held = pointer_.went_down = pointer_.came_up = false;
    back_key_ = false;
  }

 private:
  PointerState pointer_;
  bool back_key_ = false;
};

}  // namespace flick
