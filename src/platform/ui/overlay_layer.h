// overlay_layer.h — modal overlays: a screen put over the game (an interstitial ad, the
// leaderboard) that owns the pointer and the back key while it is up.
//
// An overlay is put up by its owner, a component, with the scene object that holds its controls
// (the overlay's root). While any overlay is up, the frame's pointer events and the back key are
// taken from the engine's Input before anything reads them: components that read the pointer or
// the back key themselves see the pointer up and nothing pressed, and the UI event system
// hit-tests only the controls under the topmost overlay's root, so `click PATH` on one of them
// works and nothing under the overlay is hovered, pressed or clicked. A press that went down
// while an overlay was up stays taken until it comes up, even if the overlay closes meanwhile.
// The overlay's own components read the input as it came in through input().
//
// An overlay put up during a frame takes that frame's input from then on. An overlay whose
// owner or root is destroyed goes down by itself. The layer is engine.service<OverlayLayer>();
// it is absent in runs without a UI.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/ref.h"
#include "platform/runtime/frame_service.h"
#include "platform/runtime/input.h"

namespace flick {

class Component;
class Engine;
class GameObject;

class OverlayLayer : public FrameService {
 public:
  // For `engine`; the run's composition provides it (app/service_list.h), which joins it to the
  // frame, and takes it back before it ends.
  explicit OverlayLayer(Engine& engine);
  ~OverlayLayer() override;
  OverlayLayer(const OverlayLayer&) = delete;
  OverlayLayer& operator=(const OverlayLayer&) = delete;

  // Puts `owner`'s overlay up, on top of any other, with its controls under `root`. An owner
  // that already has one moves it to the top with the new root.
  void push(Component& owner, GameObject& root);
  // Takes `owner`'s overlay down; nothing when it has none.
  void pop(const Component& owner);
  // Whether any overlay is up.
  bool up() const { return top_root() != nullptr; }
  bool is_up(const Component& owner) const;
  // The root of the topmost overlay, or nullptr when none is up.
  GameObject* top_root() const;

  // The frame's input as it came in, before an overlay took it (for the overlay's components
  // and for what is drawn above every overlay, such as the debug GUI).
  const Input& input() const;
  // Whether this frame's pointer events and back key were taken.
  bool taking() const;
  // Whether pointer events may reach `object` this frame: always when nothing was taken, else
  // only the topmost overlay's root and what is under it.
  bool reaches(const GameObject& object) const;
  // Takes this frame's pointer events and back key if an overlay is up (or a press taken
  // earlier is still down). Runs once per frame, whoever calls it first.
  void take_input();

  void after_input() override { take_input(); }
  void end_frame() override;

 private:
  struct Entry {
    Ref<Component> owner;
    Ref<GameObject> root;
  };
  void drop_gone();

  Engine& engine_;
  std::vector<Entry> stack_;  // bottom first
  Input incoming_;            // this frame's input before it was taken
  bool in_frame_ = false;     // this frame's input has come in (and is not restored yet)
  bool taken_ = false;        // this frame's input was taken
  bool press_taken_ = false;  // a press that went down while taken has not come up yet
};

// The input a reader above every overlay sees: the layer's incoming input when the engine has a
// layer, else the engine's own.
const Input& input_above_overlays(const Engine& engine);

}  // namespace flick
