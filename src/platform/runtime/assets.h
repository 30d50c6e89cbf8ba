// assets.h — handles to authored assets that component fields refer to by name.
//
// A scene or template names an asset by its path below the assets folder (text assets, audio
// clips) or by its name (templates, fonts, materials, animation clips); the loader checks that
// the asset exists and fills the handle.
#pragma once

#include <memory>
#include <string>

namespace flick {

struct ObjectDesc;

// A text file shipped with the game, read whole (the language and character tables).
struct TextAssetData {
  std::string name;  // path below the assets folder, e.g. "tables/language.csv"
  std::string text;
};
using TextAsset = std::shared_ptr<const TextAssetData>;

// An authored object description that can be cloned at run time.
struct TemplateRef {
  std::string name;
  std::shared_ptr<const ObjectDesc> desc;
  explicit operator bool() const { return desc != nullptr; }
  bool operator==(const TemplateRef& o) const { return name == o.name; }
};

// A named resource whose contents the drawing and audio backends look up by name.
template <class Tag>
struct NamedAsset {
  std::string name;
  explicit operator bool() const { return !name.empty(); }
  bool operator==(const NamedAsset&) const = default;
};
struct FontTag {};
struct MaterialTag {};
struct AnimationClipTag {};
struct AudioClipTag {};
using FontRef = NamedAsset<FontTag>;
using MaterialRef = NamedAsset<MaterialTag>;
using AnimationClipRef = NamedAsset<AnimationClipTag>;
using AudioClipRef = NamedAsset<AudioClipTag>;

}  // namespace flick
