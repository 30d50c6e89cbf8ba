#include "match/Des_Second.h"

namespace flick {

FLICK_COMPONENT(Des_Second)

}  // namespace flick
