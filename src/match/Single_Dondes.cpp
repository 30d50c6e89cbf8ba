#include "match/Single_Dondes.h"

namespace flick {

FLICK_COMPONENT(Single_Dondes)

}  // namespace flick
