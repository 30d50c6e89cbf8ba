#include "platform/runtime/asset_library.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/log.h"
#include "platform/runtime/registry.h"

namespace flick {

namespace fs = std::filesystem;

namespace {

// False for anything but a readable file: a folder opens, but holds no text.
bool read_file(const std::string& path, std::string& out) {
  // The error_code form makes a failed lookup count as "not a file" instead of throwing. `out` is
  // assigned only after the whole read has worked, so a failure leaves it as it was.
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
  // A path that does not exist comes back unchanged; text() compares the result with the path to
  // tell that case from a file that exists but cannot be read.
  std::error_code ec;
  return fs::exists(path, ec) ? path + " is not a readable file" : path;
}

// A folder that does not exist gives an empty list. The names are sorted because directory
// iteration has no fixed order; "main.scene" is listed as "main".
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

// How deep authored files may nest: objects below objects, and JSON inside one field's value.
// Deeper input is a fault, so that nothing that walks a description can run out of stack.
constexpr int kMaxObjectDepth = 256;
// With these two limits the parse limit below comes to 2 * 256 + 64 + 16 = 592 levels.
constexpr int kMaxValueDepth = 64;
// Deep enough for objects and values at their limits (each object level is an object and its
// "children" array).
constexpr int kMaxJsonDepth = 2 * kMaxObjectDepth + kMaxValueDepth + 16;

// Whether `j` nests no deeper than `limit` levels of arrays and objects (a scalar is level 0).
bool depth_within(const Json& j, int limit) {
  // The value [[1]] passes with a limit of 2 and fails with 1; at limit 0 even an empty array
  // fails. The limit also bounds this function's own recursion.
  if (!j.is_structured()) return true;
  if (limit <= 0) return false;
  for (const Json& x : j)
    if (!depth_within(x, limit - 1)) return false;
  return true;
}

// Reads object descriptions and collects every fault, each "FILE: PATH: what". A broken part is
// left out (an object without a name, an unknown component, a bad value) and reading goes on.
class DescParser {
 public:
  // Holds the fault list by reference, so the list must outlive the parser.
  DescParser(std::string file, std::vector<std::string>& faults) : file_(std::move(file)), faults_(faults) {}

  // False when `j` could not be read as an object at all (nothing to add).
  bool object(const Json& j, const std::string& parent_path, ObjectDesc& out, int depth = 1) {
    std::string where = parent_path.empty() ? "(top level)" : parent_path;
    if (!j.is_object()) return fail(where, "an object must be a JSON object"), false;
    auto name = j.find("name");
    if (name == j.end() || !name->is_string() || name->get<std::string>().empty())
      return fail(where, "every object needs a \"name\" text"), false;
    out.name = name->get<std::string>();
    std::string path = parent_path.empty() ? out.name : parent_path + "/" + out.name;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string& key = it.key();
      const Json& v = it.value();
      if (key == "name") continue;
      if (key == "generated_by") {
        // The script that writes this object and everything below it: for people, not the game.
        if (!v.is_string()) fail(path + ": generated_by", "expected a text (the script that writes the object)");
      } else if (key == "tag") {
        if (!v.is_string())
          fail(path + ": tag", "expected a text");
        else
          out.tag = v.get<std::string>();
      } else if (key == "active") {
        if (!v.is_boolean())
          fail(path + ": active", "expected true or false");
        else
          out.active = v.get<bool>();
      } else if (key == "position") {
        vec3(v, path + ": position", "expected [x, y, z]", out.position);
      } else if (key == "scale") {
        vec3(v, path + ": scale", "expected [x, y, z]", out.scale);
      } else if (key == "rotation") {
        float q[4];
        if (numbers(v, 4, q, path + ": rotation", "expected [x, y, z, w]"))
          out.rotation = Quat{q[0], q[1], q[2], q[3]}.normalized();
      } else if (key == "euler") {
        Vec3 e;
        if (vec3(v, path + ": euler", "expected [x, y, z] in degrees", e)) out.rotation = Quat::euler(e.x, e.y, e.z);
      } else if (key == "components") {
        if (!v.is_array()) {
          fail(path + ": components", "expected an array");
          continue;
        }
        for (const Json& c : v) component(c, path, out.components);
      } else if (key == "children") {
        if (!v.is_array()) {
          fail(path + ": children", "expected an array");
          continue;
        }
        if (!v.empty() && depth >= kMaxObjectDepth) {
          fail(path + ": children", "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
          continue;
        }
        for (const Json& c : v) {
          out.children.emplace_back();
          if (!object(c, path, out.children.back(), depth + 1)) out.children.pop_back();
        }
      } else {
        fail(path + ": " + key, "unknown key of an object");
      }
    }
    return true;
  }

  void fail(const std::string& where, const std::string& what) {
    faults_.push_back(file_ + ": " + where + ": " + what);
  }

 private:
  // A component without a known type is dropped whole, since its fields can be judged only against
  // that type. A bad field is left out on its own and the component is kept.
  void component(const Json& j, const std::string& path, std::vector<ComponentDesc>& out) {
    if (!j.is_object()) return fail(path, "a component must be a JSON object");
    auto type = j.find("type");
    if (type == j.end() || !type->is_string()) return fail(path, "every component needs a \"type\" text");
    std::string type_name = type->get<std::string>();
    const TypeInfo* info = Registry::instance().find(type_name);
    if (!info) return fail(path + ": " + type_name, "unknown component type");
    ComponentDesc d;
    d.type = info;
    // Starts as an empty JSON object, so a component with no fields of its own still carries an
    // object and not null. Values are copied in as JSON: only the field's name, its authored flag
    // and the nesting depth are checked here, not whether the value suits the field.
    auto fields = std::make_shared<Json>(Json::object());
    for (auto it = j.begin(); it != j.end(); ++it) {
      std::string where = path + ": " + type_name + "." + it.key();
      if (it.key() == "type") continue;
      // "type" and "enabled" are handled before the field lookup, so a component field with either
      // name could not be set from a file.
      if (it.key() == "enabled") {
        if (!it.value().is_boolean())
          fail(where, "expected true or false");
        else
          d.enabled = it.value().get<bool>();
        continue;
      }
      const FieldInfo* f = info->field(it.key());
      if (!f) {
        fail(where, "unknown field");
      } else if (!f->authored) {
        fail(where, "this field cannot be authored");
      } else if (!depth_within(it.value(), kMaxValueDepth)) {
        fail(where, "value nested deeper than " + std::to_string(kMaxValueDepth) + " levels");
      } else {
        (*fields)[it.key()] = it.value();
      }
    }
    d.fields = std::move(fields);
    out.push_back(std::move(d));
  }
  // N finite numbers; a fault at `where` otherwise (a number beyond the float range counts as
  // out of range, not as infinity).
  bool numbers(const Json& v, std::size_t n, float* out, const std::string& where, const char* expected) {
    if (!v.is_array() || v.size() != n) return fail(where, expected), false;
    for (std::size_t i = 0; i < n; ++i) {
      if (!v[i].is_number()) return fail(where, expected), false;
      // Read as a double first, so that 1e39, a valid double above the largest float (about
      // 3.4e38), can be refused before the cast, whose result would be undefined.
      double d = v[i].get<double>();
      if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        return fail(where, "number out of range for a float: " + json_ops::describe(v[i])), false;
      out[i] = static_cast<float>(d);
    }
    return true;
  }
  // Writes `out` only when all three numbers are good, so a bad position or scale leaves the
  // default in place.
  bool vec3(const Json& v, const std::string& where, const char* expected, Vec3& out) {
    float f[3];
    if (!numbers(v, 3, f, where, expected)) return false;
    out = {f[0], f[1], f[2]};
    return true;
  }
  std::string file_;
  std::vector<std::string>& faults_;
};

}  // namespace

std::shared_ptr<SceneDesc> read_scene_text(const std::string& name, const std::string& file, const std::string& text,
                                           std::vector<std::string>& faults) {
  // The parser keeps its own stack, but copying a parsed value recurses (an object's members are
  // copied when it grows): values nested beyond kMaxJsonDepth are dropped while parsing, and the
  // reader's own limits, well inside it, report the place.
  Json::parser_callback_t keep = [](int depth, Json::parse_event_t event, Json&) {
    return depth <= kMaxJsonDepth ||
           (event != Json::parse_event_t::object_start && event != Json::parse_event_t::array_start);
  };
  Json j;
  try {
    j = Json::parse(text, keep);
  } catch (const std::exception& e) {
    faults.push_back(file + ": not valid JSON: " + e.what());
    return nullptr;
  }
  if (!j.is_object()) {
    faults.push_back(file + ": (top level): expected a JSON object");
    return nullptr;
  }
  auto desc = std::make_shared<SceneDesc>();
  desc->name = name;
  desc->file = file;
  DescParser parser(file, faults);
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "objects") {
      if (!it.value().is_array()) {
        parser.fail("objects", "expected an array");
        continue;
      }
      for (const Json& o : it.value()) {
        desc->roots.emplace_back();
        if (!parser.object(o, "", desc->roots.back())) desc->roots.pop_back();
      }
    } else if (it.key() == "object") {
      desc->roots.emplace_back();
      if (!parser.object(it.value(), "", desc->roots.back())) desc->roots.pop_back();
    } else if (it.key() == "generated_by") {
      // The script that writes the whole file: for people, not the game.
      if (!it.value().is_string()) parser.fail("generated_by", "expected a text (the script that writes the file)");
    } else if (it.key() != "comment") {
      parser.fail(it.key(), "unknown key (a file holds \"objects\" or \"object\")");
    }
  }
  return desc;
}

// The strict form of read_scene_text(): a single fault discards the description, and only the
// first fault reaches `error`.
std::shared_ptr<SceneDesc> parse_scene_text(const std::string& name, const std::string& file, const std::string& text,
                                            std::string* error) {
  std::vector<std::string> faults;
  auto desc = read_scene_text(name, file, text, faults);
  if (faults.empty()) return desc;
  if (error) *error = one_line(faults.front());  // names and keys come from the file
  return nullptr;
}

std::shared_ptr<const SceneDesc> AssetLibrary::scene(const std::string& name, std::string* error) {
  if (auto it = scenes_.find(name); it != scenes_.end()) return it->second;
  std::string file = scene_file(name), text;
  if (!read_file(file, text)) {
    if (error) *error = "scene \"" + name + "\" does not exist (" + missing(file) + ")";
    return nullptr;
  }
  auto desc = parse_scene_text(name, file, text, error);
  // Stored only after a faultless parse. Callers share this one description, hence the pointer to
  // const.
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
  // Checked before the template is stored, so a file with no root or several is never served from
  // the map by a later call.
  if (desc->roots.size() != 1) {
    if (error) *error = file + ": a template holds exactly one \"object\"";
    return nullptr;
  }
  templates_[name] = desc;
  return desc;
}

std::shared_ptr<const SceneDesc> AssetLibrary::read_for_check(const std::string& name, bool is_template,
                                                              std::vector<std::string>& faults) {
  // Despite the name, these maps also hold what scene() and template_desc() have loaded from
  // files; such an entry is returned without reading the file again or adding faults. A
  // description read below is not stored, since it may have faults.
  auto& made_in_code = is_template ? templates_ : scenes_;
  if (auto it = made_in_code.find(name); it != made_in_code.end()) return it->second;
  std::string file = is_template ? template_file(name) : scene_file(name), text;
  if (!read_file(file, text)) {
    faults.push_back(file + ": cannot read the file");
    return nullptr;
  }
  auto desc = read_scene_text(name, file, text, faults);
  // A wrong number of roots gives null, but other faults still come back with the description.
  // Roots dropped as unreadable are not counted, so one bad object can lead to this fault as well
  // as its own.
  if (desc && is_template && desc->roots.size() != 1) {
    faults.push_back(file + ": a template holds exactly one \"object\"");
    return nullptr;
  }
  return desc;
}

bool AssetLibrary::scene_exists(const std::string& name) const {
  // A stored scene counts even if it has no file. For the rest only the file's presence is tested,
  // so a scene that exists may still fail to parse.
  if (scenes_.count(name)) return true;
  std::error_code ec;
  return !name.empty() && name.find('/') == std::string::npos && fs::is_regular_file(scene_file(name), ec);
}

TextAsset AssetLibrary::text(const std::string& path, std::string* error) {
  // The map comes before the path check, so a text given to add_text() is found under whatever
  // path it was added with, and is used in place of a file of that path.
  if (auto it = texts_.find(path); it != texts_.end()) return it->second;
  // Any ".." is refused wherever it stands, so a name like "a..b" is turned down too.
  if (path.empty() || path.find("..") != std::string::npos || path.front() == '/') {
    if (error) *error = "text asset \"" + path + "\" is not a path below the assets folder";
    return nullptr;
  }
  auto data = std::make_shared<TextAssetData>();
  data->name = path;
  if (!read_file(root_ + "/" + path, data->text)) {
    // The reason in brackets appears only when something is at the path but is not a regular file;
    // for a plain absence missing() returns the path itself and the message stays short.
    const std::string file = root_ + "/" + path, why = missing(file);
    if (error) *error = "no text asset \"" + path + "\"" + (why == file ? "" : " (" + why + ")");
    return nullptr;
  }
  texts_[path] = data;
  return data;
}

// Names are joined into paths as FOLDER/NAME.EXT, so one with a slash or ".." could point outside
// its folder.
bool AssetLibrary::is_plain_name(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

// Folder "materials", name "post" and extension ".material" give "materials/post.material", looked
// up by text(), so added texts are found too. The error from text() is not asked for, because the
// one made here names the kind of asset.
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

// The path is copied into the asset before being moved into the map key, and that order matters.
// Adding a path again replaces the map's entry with a new object instead of changing the old one.
void AssetLibrary::add_text(std::string path, std::string text) {
  auto data = std::make_shared<TextAssetData>();
  data->name = path;
  data->text = std::move(text);
  texts_[std::move(path)] = std::move(data);
}

bool AssetLibrary::named_asset_exists(const std::string& kind, const std::string& name, std::string* error) const {
  if (!is_plain_name(name)) return false;
  // Animation clips belong to the animation player that lists them.
  if (kind == "animation clip") return true;
  std::vector<std::string> files;
  if (kind == "font") files = {root_ + "/fonts/" + name + ".font"};
  if (kind == "material") files = {root_ + "/materials/" + name + ".material"};
  if (kind == "audio clip") files = {root_ + "/audio/" + name + ".wav", root_ + "/audio/" + name + ".ogg"};
  if (files.empty()) return false;
  // Every clone of a template checks its named assets: once found, a file is taken to stay, and
  // the disk is not asked again (a clone storm would ask it millions of times).
  std::string key = kind + '\n' + name;
  if (found_named_.count(key)) return true;
  for (const std::string& file : files) {
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) {
      found_named_.insert(std::move(key));
      return true;
    }
    // A failed look (no memory for it, say) is no proof that the file is missing.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory && error) {
      *error = "cannot look for " + file + ": " + ec.message();
      return false;
    }
  }
  return false;
}

// File names come first, in sorted order, followed by stored scenes that have no file. The search
// keeps a scene loaded from its file from being listed twice.
std::vector<std::string> AssetLibrary::scene_names() const {
  auto names = names_in(root_ + "/scenes", ".scene");
  for (auto& [n, _] : scenes_)
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  return names;
}

// Merges files and stored templates as scene_names() does, so the combined list is not sorted as a
// whole.
std::vector<std::string> AssetLibrary::template_names() const {
  auto names = names_in(root_ + "/templates", ".template");
  for (auto& [n, _] : templates_)
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  return names;
}

}  // namespace flick
