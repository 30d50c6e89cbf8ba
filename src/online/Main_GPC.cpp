#include "online/Main_GPC.h"

namespace flick {

FLICK_COMPONENT(Main_GPC)

}  // namespace flick
