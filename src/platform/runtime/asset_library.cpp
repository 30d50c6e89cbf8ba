#include "platform/runtime/asset_library.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log.h"
#include "platform/runtime/registry.h"

namespace flick {

namespace fs = std::filesystem;

namespace {

// False for anything but a readable file: a folder opens, but holds no text.
bool read_file(const std::string& path, std::string& out) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  out = ss.str();
  return true;
}

// Why a file that is asked for cannot be read.
std::string missing(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec) ? path + " is not a readable file" : path;
}

std::vector<std::string> names_in(const std::string& dir, const std::string& ext) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (auto& e : fs::directory_iterator(dir, ec))
    // Not only regular files: a folder or a link to nothing with the extension is a fault to report.
    if (e.path().extension() == ext) out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Reads one object description; `path` names it in error lines.
class DescParser {
 public:
  explicit DescParser(std::string file) : file_(std::move(file)) {}
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

  void object(const Json& j, const std::string& parent_path, ObjectDesc& out) {
    if (!j.is_object())
      return fail(parent_path.empty() ? "(top level)" : parent_path, "an object must be a JSON object");
    auto name = j.find("name");
    if (name == j.end() || !name->is_string() || name->get<std::string>().empty())
      return fail(parent_path.empty() ? "(top level)" : parent_path, "every object needs a \"name\" text");
    out.name = name->get<std::string>();
    std::string path = parent_path.empty() ? out.name : parent_path + "/" + out.name;
    for (auto it = j.begin(); it != j.end() && !failed(); ++it) {
      const std::string& key = it.key();
      const Json& v = it.value();
      if (key == "name") continue;
      if (key == "tag") {
        if (!v.is_string()) return fail(path + ": tag", "expected a text");
        out.tag = v.get<std::string>();
      } else if (key == "active") {
        if (!v.is_boolean()) return fail(path + ": active", "expected true or false");
        out.active = v.get<bool>();
      } else if (key == "position") {
        if (!vec3(v, out.position)) return fail(path + ": position", "expected [x, y, z]");
      } else if (key == "scale") {
        if (!vec3(v, out.scale)) return fail(path + ": scale", "expected [x, y, z]");
      } else if (key == "rotation") {
        if (!v.is_array() || v.size() != 4 || !all_numbers(v))
          return fail(path + ": rotation", "expected [x, y, z, w]");
        out.rotation = Quat{v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()}.normalized();
      } else if (key == "euler") {
        Vec3 e;
        if (!vec3(v, e)) return fail(path + ": euler", "expected [x, y, z] in degrees");
        out.rotation = Quat::euler(e.x, e.y, e.z);
      } else if (key == "components") {
        if (!v.is_array()) return fail(path + ": components", "expected an array");
        for (const Json& c : v) {
          component(c, path, out.components);
          if (failed()) return;
        }
      } else if (key == "children") {
        if (!v.is_array()) return fail(path + ": children", "expected an array");
        for (const Json& c : v) {
          out.children.emplace_back();
          object(c, path, out.children.back());
          if (failed()) return;
        }
      } else {
        return fail(path + ": " + key, "unknown key of an object");
      }
    }
  }

 private:
  void component(const Json& j, const std::string& path, std::vector<ComponentDesc>& out) {
    if (!j.is_object()) return fail(path, "a component must be a JSON object");
    auto type = j.find("type");
    if (type == j.end() || !type->is_string()) return fail(path, "every component needs a \"type\" text");
    std::string type_name = type->get<std::string>();
    const TypeInfo* info = Registry::instance().find(type_name);
    if (!info) return fail(path + ": " + type_name, "unknown component type");
    ComponentDesc d;
    d.type = info;
    auto fields = std::make_shared<Json>(Json::object());
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "type") continue;
      if (it.key() == "enabled") {
        if (!it.value().is_boolean()) return fail(path + ": " + type_name + ".enabled", "expected true or false");
        d.enabled = it.value().get<bool>();
        continue;
      }
      const FieldInfo* f = info->field(it.key());
      if (!f) return fail(path + ": " + type_name + "." + it.key(), "unknown field");
      if (!f->authored) return fail(path + ": " + type_name + "." + it.key(), "this field cannot be authored");
      (*fields)[it.key()] = it.value();
    }
    d.fields = std::move(fields);
    out.push_back(std::move(d));
  }
  static bool all_numbers(const Json& v) {
    for (const Json& x : v)
      if (!x.is_number()) return false;
    return true;
  }
  static bool vec3(const Json& v, Vec3& out) {
    if (!v.is_array() || v.size() != 3 || !all_numbers(v)) return false;
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    return true;
  }
  void fail(const std::string& where, const std::string& what) {
    if (error_.empty()) error_ = file_ + ": " + where + ": " + what;
  }
  std::string file_;
  std::string error_;
};

}  // namespace

namespace {

std::shared_ptr<SceneDesc> parse_scene_json(const std::string& name, const std::string& file, const std::string& text,
                                            std::string* error) {
  Json j;
  try {
    j = Json::parse(text);
  } catch (const std::exception& e) {
    if (error) *error = file + ": not valid JSON: " + e.what();
    return nullptr;
  }
  auto desc = std::make_shared<SceneDesc>();
  desc->name = name;
  desc->file = file;
  DescParser parser(file);
  if (!j.is_object()) {
    if (error) *error = file + ": (top level): expected a JSON object";
    return nullptr;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "objects") {
      if (!it.value().is_array()) {
        if (error) *error = file + ": objects: expected an array";
        return nullptr;
      }
      for (const Json& o : it.value()) {
        desc->roots.emplace_back();
        parser.object(o, "", desc->roots.back());
        if (parser.failed()) break;
      }
    } else if (it.key() == "object") {
      desc->roots.emplace_back();
      parser.object(it.value(), "", desc->roots.back());
    } else if (it.key() != "comment") {
      if (error) *error = file + ": " + it.key() + ": unknown key (a file holds \"objects\" or \"object\")";
      return nullptr;
    }
    if (parser.failed()) break;
  }
  if (parser.failed()) {
    if (error) *error = parser.error();
    return nullptr;
  }
  return desc;
}

}  // namespace

std::shared_ptr<SceneDesc> parse_scene_text(const std::string& name, const std::string& file, const std::string& text,
                                            std::string* error) {
  auto desc = parse_scene_json(name, file, text, error);
  // Names and keys come from the file: the error stays one line whatever they hold.
  if (!desc && error) *error = one_line(*error);
  return desc;
}

std::shared_ptr<const SceneDesc> AssetLibrary::scene(const std::string& name, std::string* error) {
  if (auto it = scenes_.find(name); it != scenes_.end()) return it->second;
  std::string file = scene_file(name), text;
  if (!read_file(file, text)) {
    if (error) *error = "scene \"" + name + "\" does not exist (" + missing(file) + ")";
    return nullptr;
  }
  auto desc = parse_scene_text(name, file, text, error);
  if (desc) scenes_[name] = desc;
  return desc;
}

std::shared_ptr<const SceneDesc> AssetLibrary::template_desc(const std::string& name, std::string* error) {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  std::string file = template_file(name), text;
  if (!read_file(file, text)) {
    if (error) *error = "template \"" + name + "\" does not exist (" + missing(file) + ")";
    return nullptr;
  }
  auto desc = parse_scene_text(name, file, text, error);
  if (!desc) return nullptr;
  if (desc->roots.size() != 1) {
    if (error) *error = file + ": a template holds exactly one \"object\"";
    return nullptr;
  }
  templates_[name] = desc;
  return desc;
}

bool AssetLibrary::scene_exists(const std::string& name) const {
  if (scenes_.count(name)) return true;
  std::error_code ec;
  return !name.empty() && name.find('/') == std::string::npos && fs::is_regular_file(scene_file(name), ec);
}

TextAsset AssetLibrary::text(const std::string& path, std::string* error) {
  if (auto it = texts_.find(path); it != texts_.end()) return it->second;
  if (path.empty() || path.find("..") != std::string::npos || path.front() == '/') {
    if (error) *error = "text asset \"" + path + "\" is not a path below the assets folder";
    return nullptr;
  }
  auto data = std::make_shared<TextAssetData>();
  data->name = path;
  if (!read_file(root_ + "/" + path, data->text)) {
    const std::string file = root_ + "/" + path, why = missing(file);
    if (error) *error = "no text asset \"" + path + "\"" + (why == file ? "" : " (" + why + ")");
    return nullptr;
  }
  texts_[path] = data;
  return data;
}

bool AssetLibrary::is_plain_name(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

TextAsset AssetLibrary::named_text(const std::string& kind, const std::string& folder, const std::string& ext,
                                   const std::string& name, std::string* error) {
  if (!is_plain_name(name)) {
    if (error) *error = "\"" + name + "\" is not a " + kind + " name";
    return nullptr;
  }
  std::string path = folder + "/" + name + ext;
  TextAsset found = text(path, nullptr);
  if (!found && error) *error = "no " + kind + " \"" + name + "\" (" + path + ")";
  return found;
}

void AssetLibrary::add_text(std::string path, std::string text) {
  auto data = std::make_shared<TextAssetData>();
  data->name = path;
  data->text = std::move(text);
  texts_[std::move(path)] = std::move(data);
}

bool AssetLibrary::named_asset_exists(const std::string& kind, const std::string& name) const {
  std::error_code ec;
  if (!is_plain_name(name)) return false;
  if (kind == "font") return fs::is_regular_file(root_ + "/fonts/" + name + ".font", ec);
  if (kind == "material") return fs::is_regular_file(root_ + "/materials/" + name + ".material", ec);
  if (kind == "audio clip")
    return fs::is_regular_file(root_ + "/audio/" + name + ".wav", ec) ||
           fs::is_regular_file(root_ + "/audio/" + name + ".ogg", ec);
  // Animation clips belong to the animation player that lists them.
  return kind == "animation clip";
}

std::vector<std::string> AssetLibrary::scene_names() const {
  auto names = names_in(root_ + "/scenes", ".scene");
  for (auto& [n, _] : scenes_)
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  return names;
}

std::vector<std::string> AssetLibrary::template_names() const {
  auto names = names_in(root_ + "/templates", ".template");
  for (auto& [n, _] : templates_)
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  return names;
}

}  // namespace flick
