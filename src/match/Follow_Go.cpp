#include "match/Follow_Go.h"

namespace flick {

FLICK_COMPONENT(Follow_Go)

}  // namespace flick
