// scene_reader_check.h — the scene and template reader on arbitrary bytes, shared by the fuzz target
// and the test that replays its corpus.
//
// The bytes are read as a scene file and, when that works, made into objects the way a scene
// load makes them (field values checked, references resolved against the shipped assets, nothing
// woken), then thrown away. The outcome is checked:
//   - a refusal, by the reader or the builder, is one error line that begins with the file's name;
//   - a file that reads and builds makes exactly the objects it describes, parents before children.
// A template file is read by the same reader (its one "object" is checked as one root).
#pragma once

#include <string>
#include <string_view>

namespace flick::fuzz {

// "" when every property holds, otherwise what broke. `assets` is the folder references resolve in.
std::string check_scene_bytes(std::string_view bytes, const std::string& assets);

}  // namespace flick::fuzz
