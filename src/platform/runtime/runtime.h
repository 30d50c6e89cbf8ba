// runtime.h — everything a game component needs: the engine, scene objects, components,
// registration and routines.
#pragma once

#include "platform/runtime/engine.h"
#include "platform/runtime/registry.h"
