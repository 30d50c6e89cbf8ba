/*
 * Loads a triangle mesh from JSON in two stages. The four number arrays are first checked for type
 * and length and read flat, then they are grouped into vectors and every index is checked against
 * the number of positions. All four arrays must be present. The caller's mesh is replaced only at
 * the end, so a failed load leaves it as it was.
 */
#include "platform/render/mesh_file.h"

#include <nlohmann/json.hpp>

#include "platform/runtime/asset_library.h"

namespace flick {

namespace {

// The array `key` of numbers, its length a multiple of `width`; false with the reason otherwise.
bool read_numbers(const nlohmann::json& j, const char* key, std::size_t width, std::vector<float>& out,
                  std::string& why) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array()) {
    why = std::string(key) + ": expected an array of numbers";
    return false;
  }
  // For width 3, nine numbers pass and ten are refused. An empty array passes, so four empty
  // arrays load as a mesh with nothing in it.
  if (it->size() % width != 0) {
    why = std::string(key) + ": expected a multiple of " + std::to_string(width) + " numbers";
    return false;
  }
  out.reserve(it->size());
  for (const auto& v : *it) {
    if (!v.is_number()) {
      why = std::string(key) + ": expected an array of numbers";
      return false;
    }
    out.push_back(v.get<float>());
  }
  return true;
}

}  // namespace

bool load_mesh_file(AssetLibrary& assets, const std::string& name, MeshFileData& out, std::string* error) {
  TextAsset text = assets.named_text("mesh", "models", ".mesh", name, error);
  if (!text) return false;
  const std::string& path = text->name;
  auto fail = [&](const std::string& what) {
    if (error) *error = path + ": " + what;
    return false;
  };
  auto j = nlohmann::json::parse(text->text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("a mesh is a JSON object");
  std::vector<float> p, n, uv, idx;
  std::string why;
  // The checks stop at the first failure, so the error names the first bad key in this order.
  if (!read_numbers(j, "positions", 3, p, why) || !read_numbers(j, "normals", 3, n, why) ||
      !read_numbers(j, "uvs", 2, uv, why) || !read_numbers(j, "indices", 3, idx, why))
    return fail(why);
  // Indices are taken again from the JSON, because the float copy no longer shows whether a number
  // was written as an integer. That copy only serves the checks for numbers and whole triangles.
  const auto& indices = j["indices"];
  std::size_t count = p.size() / 3;
  if (count > kMaxMeshVertices) return fail("more than " + std::to_string(kMaxMeshVertices) + " positions");
  if (n.size() / 3 != count || uv.size() / 2 != count) return fail("one normal and one uv per position");
  MeshFileData m;
  for (std::size_t i = 0; i < count; ++i) {
    m.positions.push_back({p[3 * i], p[3 * i + 1], p[3 * i + 2]});
    m.normals.push_back({n[3 * i], n[3 * i + 1], n[3 * i + 2]});
    m.uvs.push_back({uv[2 * i], uv[2 * i + 1]});
  }
  m.indices.reserve(indices.size());
  for (const auto& v : indices) {
    // With 4 positions, 0 to 3 pass; 4, -1 and 1.0 are refused. The sign and range are tested
    // before the narrowing to 32 bits.
    if (!v.is_number_integer() || v.get<std::int64_t>() < 0 ||
        v.get<std::int64_t>() >= static_cast<std::int64_t>(count))
      return fail("indices: " + v.dump() + " is not the number of a position");
    m.indices.push_back(static_cast<std::uint32_t>(v.get<std::int64_t>()));
  }
  out = std::move(m);
  return true;
}

}  // namespace flick
