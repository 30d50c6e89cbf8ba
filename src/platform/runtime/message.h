// message.h — the argument a message by name carries: nothing, an int, a float, a text or a
// scene object.
#pragma once

#include <string>
#include <variant>

#include "platform/core/ref.h"

namespace flick {

class GameObject;

using MessageArg = std::variant<std::monostate, int, float, std::string, Ref<GameObject>>;

enum class ArgKind { kNone, kInt, kFloat, kString, kObject };

inline ArgKind arg_kind(const MessageArg& a) { return static_cast<ArgKind>(a.index()); }
const char* arg_kind_name(ArgKind kind);

// Whether a message needs at least one component that answers it; without one an error is logged.
enum class Receiver { kNotRequired, kRequired };

}  // namespace flick
