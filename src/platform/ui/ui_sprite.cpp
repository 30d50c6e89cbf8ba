/*
 * Registers the sprite component and describes its tint and image name.
 */
#include "platform/ui/ui_sprite.h"

namespace flick {

void UISprite::describe(Describe<UISprite>& d) {
  describe_layout(d);
  d.field("color", &UISprite::color_).field("image", &UISprite::image_);
}

FLICK_COMPONENT(UISprite)

}  // namespace flick
