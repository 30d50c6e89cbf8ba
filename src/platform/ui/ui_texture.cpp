/*
 * Registers the texture component; the decoded picture itself is not among its described fields.
 */
#include "platform/ui/ui_texture.h"

namespace flick {

void UITexture::describe(Describe<UITexture>& d) {
  describe_layout(d);
  d.field("color", &UITexture::color_).internal("image_size", &UITexture::image_size_);
}

FLICK_COMPONENT(UITexture)

}  // namespace flick
