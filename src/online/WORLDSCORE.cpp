#include "online/WORLDSCORE.h"

namespace flick {

FLICK_COMPONENT(WORLDSCORE)

}  // namespace flick
