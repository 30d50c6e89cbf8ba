// scene_builder.h — makes scene objects from authored descriptions, detached from the world:
// components are created and their authored fields set, references are resolved, and nothing
// wakes. The engine puts the result into the world only when the whole file was made without a
// fault, so a broken file is never half-loaded.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/scene_desc.h"

namespace flick {

class Engine;
class GameObject;

class SceneBuilder {
 public:
  // `name` is the scene or template name; `file` names the file in error lines.
  SceneBuilder(Engine& engine, std::string name, std::string file);
  // Makes the objects of `roots` and their children into `made` (parents before children).
  // False on any fault, with the first one in `error` and every one added to `faults`, each
  // "FILE: OBJECT PATH: COMPONENT.FIELD: what"; `made` is then empty.
  bool build(const std::vector<ObjectDesc>& roots, std::vector<std::unique_ptr<GameObject>>& made, std::string* error,
             std::vector<std::string>* faults = nullptr);
  // The templates that the last build's fields named, in the order first named.
  const std::vector<std::string>& templates_named() const { return templates_; }
  // Throws away objects that were made but never joined the world.
  static void discard(std::vector<std::unique_ptr<GameObject>>& made);

 private:
  class Context;
  Engine& engine_;
  std::string name_;
  std::string file_;
  std::vector<std::string> templates_;
};

}  // namespace flick
