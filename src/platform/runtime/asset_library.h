// asset_library.h — finds the game's authored files below the assets folder: scenes/NAME.scene,
// templates/NAME.template, text assets by path, and the named fonts, materials and audio clips.
// Parsed scenes and templates are cached.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/runtime/assets.h"
#include "platform/runtime/scene_desc.h"

namespace flick {

class AssetLibrary {
 public:
  explicit AssetLibrary(std::string root = {}) : root_(std::move(root)) {}
  const std::string& root() const { return root_; }

  // A parsed scene; nullptr with an error line "FILE: PATH: FIELD: what" when it cannot be used.
  std::shared_ptr<const SceneDesc> scene(const std::string& name, std::string* error);
  std::shared_ptr<const SceneDesc> template_desc(const std::string& name, std::string* error);
  bool scene_exists(const std::string& name) const;
  // Reads a scene or template file for a check of the assets: every fault is added to `faults`,
  // and what could be read is returned (nullptr when the file cannot be read or is not JSON).
  // Nothing is cached.
  std::shared_ptr<const SceneDesc> read_for_check(const std::string& name, bool is_template,
                                                  std::vector<std::string>& faults);
  TextAsset text(const std::string& path, std::string* error);
  // The text of FOLDER/NAME.EXT for an asset that is named, not given by a path; nullptr when the
  // name is not a plain name ("\"NAME\" is not a KIND name") or there is no such file
  // ("no KIND \"NAME\" (FOLDER/NAME.EXT)"). The asset's `name` is its path.
  TextAsset named_text(const std::string& kind, const std::string& folder, const std::string& ext,
                       const std::string& name, std::string* error);
  // A name that cannot reach outside its folder: not empty, no "/" and no "..".
  static bool is_plain_name(const std::string& name);
  // Whether a named asset of a kind ("font", "material", "audio clip", "animation clip") exists.
  // One found is remembered; `error` says why when the file could not be looked for.
  bool named_asset_exists(const std::string& kind, const std::string& name, std::string* error = nullptr) const;

  // Names of every scene and template file present.
  std::vector<std::string> scene_names() const;
  std::vector<std::string> template_names() const;

  // Registers a scene or template made in code (tests); it wins over a file of the same name.
  void add_scene(std::shared_ptr<const SceneDesc> scene) { scenes_[scene->name] = std::move(scene); }
  void add_template(std::shared_ptr<const SceneDesc> t) { templates_[t->name] = std::move(t); }
  void add_text(std::string path, std::string text);

  std::string scene_file(const std::string& name) const { return root_ + "/scenes/" + name + ".scene"; }
  std::string template_file(const std::string& name) const { return root_ + "/templates/" + name + ".template"; }

 private:
  std::string root_;
  std::map<std::string, std::shared_ptr<const SceneDesc>> scenes_;
  std::map<std::string, std::shared_ptr<const SceneDesc>> templates_;
  std::map<std::string, TextAsset> texts_;
  mutable std::set<std::string> found_named_;  // "KIND\nNAME" of named assets found
};

// Reads a scene or template file's text into a description; checks structure, component type
// names, field names and how deep things nest. Values are checked when the objects are made.
// nullptr with the first fault "FILE: PATH: what" when anything is wrong.
std::shared_ptr<SceneDesc> parse_scene_text(const std::string& name, const std::string& file, const std::string& text,
                                            std::string* error);
// The same, adding every fault to `faults` and returning what could be read (the broken parts
// left out); nullptr only when the text is not a JSON object.
std::shared_ptr<SceneDesc> read_scene_text(const std::string& name, const std::string& file, const std::string& text,
                                           std::vector<std::string>& faults);

}  // namespace flick
