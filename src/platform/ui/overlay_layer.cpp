/*
 * Keeps a stack of overlays and, while one is up, leaves the engine an input with the pointer and
 * back key withheld. take_input() copies the full input to incoming_ before withholding, and
 * end_frame() puts the copy back, so each frame that takes input must reach end_frame().
 */
#include "platform/ui/overlay_layer.h"

#include <algorithm>

#include "platform/runtime/engine.h"

namespace flick {

OverlayLayer::OverlayLayer(Engine& engine) : engine_(engine) {}

OverlayLayer::~OverlayLayer() = default;

void OverlayLayer::push(Component& owner, GameObject& root) {
  pop(owner);
  stack_.push_back({&owner, &root});
  if (in_frame_) take_input();  // what has not read this frame's input yet will not see it
}

void OverlayLayer::pop(const Component& owner) {
  std::erase_if(stack_, [&](const Entry& e) { return e.owner.get() == &owner; });
}

bool OverlayLayer::is_up(const Component& owner) const {
  return std::any_of(stack_.begin(), stack_.end(),
                     [&](const Entry& e) { return e.owner.get() == &owner && e.root.get() != nullptr; });
}

GameObject* OverlayLayer::top_root() const {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
    if (it->owner && it->root) return it->root.get();
  return nullptr;
}

const Input& OverlayLayer::input() const { return taken_ ? incoming_ : engine_.input(); }

bool OverlayLayer::taking() const { return taken_; }

bool OverlayLayer::reaches(const GameObject& object) const {
  if (!taken_) return true;
  // With the overlay closed but its press still held there is no root, and then no object is
  // reached.
  const GameObject* root = top_root();
  for (const GameObject* o = &object; o && root; o = o->parent())
    if (o == root) return true;
  return false;
}

void OverlayLayer::drop_gone() {
  std::erase_if(stack_, [](const Entry& e) { return !e.owner || !e.root; });
}

void OverlayLayer::take_input() {
  // Set before the early returns, so that a push() later in the frame knows to take the input
  // itself.
  in_frame_ = true;
  if (taken_) return;
  drop_gone();
  if (stack_.empty() && !press_taken_) return;
  incoming_ = engine_.input();
  const PointerState& p = incoming_.pointer();
  // For a press down under an overlay in frame 1, the overlay popped in frame 2 and the release in
  // frame 5, frames 2 to 5 are still taken: the flag is cleared only after the test above.
  if (p.went_down) press_taken_ = true;
  if (p.came_up && !p.held) press_taken_ = false;
  engine_.input().withhold_pointer_and_back_key();
  taken_ = true;
}

void OverlayLayer::end_frame() {
  // The input source goes on from the pointer as it really is (still held, for one).
  if (taken_) engine_.input() = incoming_;
  taken_ = false;
  in_frame_ = false;
}

const Input& input_above_overlays(const Engine& engine) {
  const OverlayLayer* layer = engine.service<OverlayLayer>();
  return layer ? layer->input() : engine.input();
}

}  // namespace flick
