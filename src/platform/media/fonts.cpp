/*
 * Reads a named font asset's JSON into a FontAsset, checking each key as it is met. The fields are
 * gathered in a local value that is moved out after the last check, so a failed load leaves the
 * caller's asset untouched.
 */
#include "platform/media/fonts.h"

#include <nlohmann/json.hpp>

#include "platform/runtime/asset_library.h"

namespace flick {

bool load_font_asset(AssetLibrary& assets, const std::string& name, FontAsset& out, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  TextAsset text = assets.named_text("font asset", "fonts", ".font", name, error);
  if (!text) return false;
  const std::string& path = text->name;
  // With exceptions off, broken JSON comes back as a discarded value.
  auto j = nlohmann::json::parse(text->text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail(path + ": a font asset must be a JSON object");
  FontAsset f;
  f.name = name;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const auto& v = it.value();
    if (key == "family" || key == "style" || key == "lang" || key == "file_hint") {
      if (!v.is_string()) return fail(path + ": " + key + ": expected a text");
      std::string s = v.get<std::string>();
      if (key == "family")
        f.family = s;
      else if (key == "style")
        f.style = s;
      else if (key == "lang")
        f.lang = s;
      else
        f.file_hint = s;
    } else if (key == "index") {
      // Checked as a long long before narrowing to int, so a huge number cannot wrap into range.
      if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 255)
        return fail(path + ": index: expected a face index from 0 to 255");
      f.index = v.get<int>();
    } else if (key != "comment") {
      return fail(path + ": " + key + ": unknown key of a font asset");
    }
  }
  // Catches a missing family and an empty one alike.
  if (f.family.empty()) return fail(path + ": family: every font asset names a family");
  out = std::move(f);
  return true;
}

}  // namespace flick
