// ui_trigger.h — which event on a control makes a button binding send its message: shared by
// the toolkit's button message and the integer button message, authored by name.
#pragma once

#include "platform/runtime/registry.h"

namespace flick {

enum class UITrigger {
  kOnClick = 0,
  kOnMouseOver = 1,
  kOnMouseOut = 2,
  kOnPress = 3,
  kOnRelease = 4,
  kOnDoubleClick = 5,
};

}  // namespace flick

FLICK_ENUM_NAMES(flick::UITrigger, {"OnClick", 0}, {"OnMouseOver", 1}, {"OnMouseOut", 2}, {"OnPress", 3},
                 {"OnRelease", 4}, {"OnDoubleClick", 5})
