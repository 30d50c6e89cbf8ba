// ui_widget.h — the base of the UI toolkit's widgets: a rectangle placed on the screen.
//
// Widgets are laid out against a reference resolution equal to the game's logical screen
// (engine.screen_size(), 720x1280 by default), in logical pixels with the origin at the
// bottom-left corner, the same space the pointer is reported in. A widget's rectangle comes
// from the rectangle of its nearest ancestor widget (the screen for a widget with none):
//   anchor_min / anchor_max  points in the parent rectangle as fractions from its bottom-left
//                            corner; equal anchors pin the widget to one point, different ones
//                            stretch it with the parent
//   size                     added to the span between the anchors (the whole size when the
//                            anchors are equal)
//   pivot                    the point of the widget, as fractions of its own size, that sits at
//                            the anchors' pivot point plus `offset`
//   depth                    drawing order: higher depths are drawn later, on top, and are hit
//                            first by the pointer
// A widget is shown while its component is enabled and its scene object is active, so showing
// and hiding the object shows and hides the widget. A plain UIWidget is an invisible rectangle
// (a panel, a hit area's frame).
#pragma once

#include "platform/core/math.h"
#include "platform/runtime/component.h"
#include "platform/runtime/registry.h"

namespace flick {

// A rectangle in logical screen pixels, origin bottom-left.
struct UIRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  friend bool operator==(const UIRect&, const UIRect&) = default;
};

class UIWidget : public Component {
 public:
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 size{100, 100};
  Vec2 offset{0, 0};
  Vec2 pivot{0.5f, 0.5f};
  int depth = 0;

  // Shown: enabled and on an active scene object.
  bool visible() const { return active_and_enabled(); }
  // The laid-out rectangle, computed from the current screen size and ancestors.
  UIRect rect() const;
  // The nearest widget on an ancestor object (nullptr: laid out against the screen).
  UIWidget* parent_widget() const;

  static void describe(Describe<UIWidget>& d) { describe_layout(d); }

  // Registers the layout fields for a widget type (called by each subclass's describe).
  template <class T>
  static void describe_layout(Describe<T>& d) {
    d.field("anchor_min", &UIWidget::anchor_min)
        .field("anchor_max", &UIWidget::anchor_max)
        .field("size", &UIWidget::size)
        .field("offset", &UIWidget::offset)
        .field("pivot", &UIWidget::pivot)
        .field("depth", &UIWidget::depth);
  }
};

}  // namespace flick
