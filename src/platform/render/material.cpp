/*
 * Turns a material's JSON text into a MaterialDesc. The load fetches the text through the asset
 * library, parses it, then checks and stores one key at a time, stopping at the first fault with
 * an error text. The caller's result is written only once every key has passed, so a failed load
 * leaves it as it was.
 */
#include "platform/render/material.h"

#include <nlohmann/json.hpp>

#include "platform/runtime/asset_library.h"

namespace flick {

namespace {

bool read_color(const nlohmann::json& v, Color& out) {
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
  // Three numbers leave alpha at 1: [0.9, 0.1, 0.1] becomes {0.9, 0.1, 0.1, 1}.
  float c[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    c[i] = v[i].get<float>();
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

}  // namespace

MaterialDesc fallback_material() {
  MaterialDesc m;
  m.name = "(missing)";
  m.color = {1, 0, 1, 1};
  m.unlit = true;
  return m;
}

bool load_material(AssetLibrary& assets, const std::string& name, MaterialDesc& out, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  // A failed lookup has already filled in the error, so returning false is enough.
  TextAsset text = assets.named_text("material", "materials", ".material", name, error);
  if (!text) return false;
  const std::string& path = text->name;
  // The false argument turns parse exceptions off; broken JSON comes back as a discarded value,
  // tested next.
  auto j = nlohmann::json::parse(text->text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail(path + ": a material must be a JSON object");
  // Starts from the struct's defaults, which stay for each key the file leaves out.
  MaterialDesc m;
  m.name = name;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const auto& v = it.value();
    auto bad = [&](const char* expected) { return fail(path + ": " + key + ": expected " + expected); };
    if (key == "color") {
      if (!read_color(v, m.color)) return bad("[r, g, b] or [r, g, b, a]");
    } else if (key == "emissive") {
      if (!read_color(v, m.emissive)) return bad("[r, g, b]");
    } else if (key == "texture") {
      if (!v.is_string()) return bad("a path below the assets folder");
      m.texture = v.get<std::string>();
      // Any ".." is refused, even inside a file name such as a..b.png; an empty text passes and
      // means no texture.
      if (m.texture.find("..") != std::string::npos || (!m.texture.empty() && m.texture.front() == '/'))
        return bad("a path below the assets folder");
    } else if (key == "tiling") {
      if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return bad("[u, v]");
      m.tiling = {v[0].get<float>(), v[1].get<float>()};
    } else if (key == "unlit" || key == "transparent" || key == "double_sided") {
      if (!v.is_boolean()) return bad("true or false");
      (key == "unlit" ? m.unlit : key == "transparent" ? m.transparent : m.double_sided) = v.get<bool>();
    } else if (key == "specular" || key == "shininess" || key == "alpha_cutoff") {
      if (!v.is_number()) return bad("a number");
      (key == "specular" ? m.specular : key == "shininess" ? m.shininess : m.alpha_cutoff) = v.get<float>();
    } else if (key != "comment" && key != "generated_by") {  // generated_by: the script that writes the file
      // A misspelt key fails the whole load instead of being ignored.
      return fail(path + ": " + key + ": unknown key of a material");
    }
  }
  out = std::move(m);
  return true;
}

}  // namespace flick
