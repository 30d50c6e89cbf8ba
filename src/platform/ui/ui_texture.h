// ui_texture.h — a widget that shows a picture decoded at run time (a downloaded promotion
// image), tinted by a colour. Without an image it draws nothing.
#pragma once

#include <memory>

#include "platform/media/image.h"
#include "platform/ui/ui_widget.h"

namespace flick {

class UITexture : public UIWidget {
 public:
  void set_image(std::shared_ptr<const Image> image) {
    image_ = std::move(image);
    image_size_ = image_ ? Vec2{static_cast<float>(image_->width), static_cast<float>(image_->height)} : Vec2{};
  }
  std::shared_ptr<const Image> image() const { return image_; }
  Color color() const { return color_; }
  void set_color(Color color) { color_ = color; }

  static void describe(Describe<UITexture>& d);

 private:
  Color color_{1, 1, 1, 1};
  std::shared_ptr<const Image> image_;
  Vec2 image_size_;  // shown in snapshots: [width, height] of the image, [0, 0] without one
};

}  // namespace flick
