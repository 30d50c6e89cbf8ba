/*
 * Loads a model, a list of simple shapes with their own placement and look, from JSON. Each entry
 * of "parts" is built key by key in a local part and joins a local model once it is complete. The
 * first error stops the load and names the file, the part's number and, where one is at fault, the
 * key. The caller's model is replaced only after every part has passed.
 */
#include "platform/render/model.h"

#include <nlohmann/json.hpp>

#include "platform/runtime/asset_library.h"

namespace flick {

namespace {

// Needs exactly n numbers. A bad element can leave earlier ones already written, so callers use
// the output only when this returns true.
bool read_floats(const nlohmann::json& v, std::size_t n, float* out) {
  if (!v.is_array() || v.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!v[i].is_number()) return false;
    out[i] = v[i].get<float>();
  }
  return true;
}

}  // namespace

bool load_model(AssetLibrary& assets, const std::string& name, ModelDesc& out, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  TextAsset text = assets.named_text("model", "models", ".model", name, error);
  if (!text) return false;
  const std::string& path = text->name;
  auto j = nlohmann::json::parse(text->text, nullptr, false);
  // The array must exist but may be empty, which loads a model without parts.
  if (j.is_discarded() || !j.is_object() || !j.contains("parts") || !j["parts"].is_array())
    return fail(path + ": a model is a JSON object with a \"parts\" array");
  ModelDesc m;
  m.name = name;
  std::size_t index = 0;
  for (const auto& p : j["parts"]) {
    // Counts from 0, so a bad scale in the second part is reported under parts[1].
    std::string where = path + ": parts[" + std::to_string(index++) + "]";
    if (!p.is_object()) return fail(where + ": a part must be a JSON object");
    ModelPart part;
    bool has_shape = false;
    for (auto it = p.begin(); it != p.end(); ++it) {
      const std::string& key = it.key();
      const auto& v = it.value();
      float f[4];
      auto bad = [&](const char* expected) { return fail(where + ": " + key + ": expected " + expected); };
      if (key == "shape") {
        // Model and Mesh are in the name table but are refused here, so a part cannot bring in
        // another model or a mesh file. Names must match exactly: "box" fails.
        bool found = false;
        if (v.is_string())
          for (const EnumName& n : EnumTraits<MeshShape>::names())
            if (v.get<std::string>() == n.name && n.value != static_cast<int>(MeshShape::kModel) &&
                n.value != static_cast<int>(MeshShape::kMesh)) {
              part.shape = static_cast<MeshShape>(n.value);
              found = true;
            }
        if (!found) return bad("Box, Sphere, Plane, Quad, Cylinder or Cone");
        has_shape = true;
      } else if (key == "position") {
        if (!read_floats(v, 3, f)) return bad("[x, y, z]");
        part.position = {f[0], f[1], f[2]};
      } else if (key == "scale") {
        if (!read_floats(v, 3, f)) return bad("[x, y, z]");
        part.scale = {f[0], f[1], f[2]};
      } else if (key == "euler") {
        if (!read_floats(v, 3, f)) return bad("[x, y, z] in degrees");
        // The file gives degrees about three axes; the part keeps the resulting rotation.
        part.rotation = Quat::euler(f[0], f[1], f[2]);
      } else if (key == "material") {
        if (!v.is_string()) return bad("a material name");
        part.material = v.get<std::string>();
      } else if (key == "color") {
        // Four numbers are tried first, then three with alpha set to 1. A wrong length fails
        // before anything is written, so [1, 0, 0] goes cleanly to the second try.
        if (read_floats(v, 4, f))
          part.color = {f[0], f[1], f[2], f[3]};
        else if (read_floats(v, 3, f))
          part.color = {f[0], f[1], f[2], 1};
        else
          return bad("[r, g, b] or [r, g, b, a]");
      } else if (key == "cast_shadows") {
        if (!v.is_boolean()) return bad("true or false");
        part.cast_shadows = v.get<bool>();
      } else if (key != "comment") {
        return fail(where + ": " + key + ": unknown key of a model part");
      }
    }
    // Shape is the one required key. It can be judged only after all keys have been seen; the
    // others keep the part's defaults when absent.
    if (!has_shape) return fail(where + ": every part names a \"shape\"");
    m.parts.push_back(std::move(part));
  }
  out = std::move(m);
  return true;
}

}  // namespace flick
