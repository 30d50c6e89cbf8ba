/*
 * Computes a widget's rectangle on demand by recursing up through its ancestor widgets to the
 * screen; nothing is cached, so a changed ancestor shows in the next call.
 */
#include "platform/ui/ui_widget.h"

#include "platform/runtime/engine.h"

namespace flick {

UIWidget* UIWidget::parent_widget() const {
  for (GameObject* o = game_object().parent(); o; o = o->parent())
    if (auto* w = o->get_component<UIWidget>()) return w;
  return nullptr;
}

UIRect UIWidget::rect() const {
  UIRect parent;
  if (UIWidget* p = parent_widget()) {
    parent = p->rect();
  } else {
    Vec2 screen = engine().screen_size();
    parent = {0, 0, screen.x, screen.y};
  }
  // The anchors' points in the parent, then the span between them grown by `size`.
  float min_x = parent.x + parent.width * anchor_min.x, min_y = parent.y + parent.height * anchor_min.y;
  float max_x = parent.x + parent.width * anchor_max.x, max_y = parent.y + parent.height * anchor_max.y;
  // With both x anchors at 0.5, size 100 and a centred pivot on a 720 wide screen, the span is 0,
  // the width 100 and x = 360 - 50 = 310.
  float width = max_x - min_x + size.x, height = max_y - min_y + size.y;
  float pivot_x = min_x + (max_x - min_x) * pivot.x + offset.x;
  float pivot_y = min_y + (max_y - min_y) * pivot.y + offset.y;
  return {pivot_x - width * pivot.x, pivot_y - height * pivot.y, width, height};
}

FLICK_COMPONENT(UIWidget)

}  // namespace flick
