// ui_sprite.h — a coloured picture widget: an image from the game's atlas by name, tinted by a
// colour whose alpha the faders animate. An empty image name draws a plain coloured rectangle.
#pragma once

#include <string>

#include "platform/ui/ui_widget.h"

namespace flick {

class UISprite : public UIWidget {
 public:
  Color color() const { return color_; }
  void set_color(Color color) { color_ = color; }
  float alpha() const { return color_.a; }
  // Sets the colour's alpha, clamped to [0, 1].
  void set_alpha(float alpha) { color_.a = clamp01(alpha); }
  const std::string& image() const { return image_; }
  void set_image(std::string image) { image_ = std::move(image); }

  static void describe(Describe<UISprite>& d);

 private:
  Color color_{1, 1, 1, 1};
  std::string image_;
};

}  // namespace flick
