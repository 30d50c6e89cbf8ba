// scene_desc.h — an authored object as read from a scene or template file, before it is made.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace flick {

struct TypeInfo;
using Json = nlohmann::ordered_json;

struct ComponentDesc {
  const TypeInfo* type = nullptr;
  bool enabled = true;
  std::shared_ptr<const Json> fields;  // an object of authored values by field name
};

struct ObjectDesc {
  std::string name;
  std::string tag = "Untagged";
  bool active = true;
  Vec3 position;
  Quat rotation;
  Vec3 scale{1, 1, 1};
  std::vector<ComponentDesc> components;
  std::vector<ObjectDesc> children;
};

// A whole scene or template file: its top-level objects (a template has exactly one).
struct SceneDesc {
  std::string name;  // scene or template name
  std::string file;  // where it was read from, for error lines
  std::vector<ObjectDesc> roots;
};

}  // namespace flick
