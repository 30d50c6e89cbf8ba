#include "match/UI_Banner.h"

namespace flick {

FLICK_COMPONENT(UI_Banner)

}  // namespace flick
