// damaged_entry.h — keeps a copy of a preference entry the game cannot read, in a file beside
// the store, before the game writes over the entry.
//
// The copy is never put into the store itself. Each copy gets a file of its own
// ("<name>-unreadable-<n>.txt" in the store's folder, holding the entry's text byte for byte);
// an existing file is never replaced, and an entry already copied with the same bytes is not
// copied again. The file is flushed to the device before the call returns.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/prefs.h"

namespace flick {

// Copies `value`, the text of the entry called `name` (a readable name such as "gameData"),
// beside `store`. Returns the file's path, or nullopt with the reason when there is no folder
// (a store in memory) or the file cannot be written.
std::optional<std::string> keep_damaged_entry(const PrefStore& store, std::string_view name, std::string_view value,
                                              std::string* error);

}  // namespace flick
