#include "platform/scene/light.h"

namespace flick {

FLICK_COMPONENT(Light)

}  // namespace flick
