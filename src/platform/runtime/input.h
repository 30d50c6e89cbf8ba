// input.h — the state of the primary pointer and the keys for the current frame.
//
// The pointer is the first mouse button on a desktop and the first touch on a phone, reported in
// the game's logical screen pixels with the origin at the bottom-left corner, so a swipe means the
// same on every display. An input source (the headless script, the window) fills it before the
// frame's input phase. The window's focus is part of it: lost when another window takes it or the
// window is minimised, gained when it comes back.
#pragma once

#include "platform/core/math.h"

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
  // Reads the back key and consumes it: readers after this one see it up for the rest of the
  // frame, so one press acts once (a control that handles it hides the one it opens).
  bool take_back_key() {
    bool down = back_key_;
    back_key_ = false;
    return down;
  }
  // Whether the window has the focus (a headless run has it until the script says otherwise).
  bool has_focus() const { return focused_; }
  // The focus was lost, or gained, during this frame (both when it went and came back).
  bool focus_lost() const { return focus_lost_; }
  bool focus_gained() const { return focus_gained_; }

  // For input sources, before each frame.
  void begin_frame() {
    pointer_.went_down = pointer_.came_up = false;
    back_key_ = false;
    focus_lost_ = focus_gained_ = false;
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

  // A change of the window's focus; telling the state it already has changes nothing.
  void set_focus(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    (focused ? focus_gained_ : focus_lost_) = true;
  }

 private:
  PointerState pointer_;
  bool back_key_ = false;
  bool focused_ = true;
  bool focus_lost_ = false;
  bool focus_gained_ = false;
};

}  // namespace flick
