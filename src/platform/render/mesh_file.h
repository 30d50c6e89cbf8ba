// mesh_file.h — a triangle mesh made by a script (the footballer's body parts): a small JSON file,
// assets/models/NAME.mesh, drawn by a mesh renderer whose shape is Mesh:
//   {"positions": [x, y, z, ...], "normals": [x, y, z, ...], "uvs": [u, v, ...],
//    "indices": [a, b, c, ...]}
// Positions are in the drawing object's axes (its scale stretches them); one normal and one
// texture coordinate per position; three indices per triangle, wound so that (b − a) × (c − a)
// points outwards, as the renderer's own shapes are. At most kMaxMeshVertices positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace flick {

class AssetLibrary;

inline constexpr std::size_t kMaxMeshVertices = 65536;

struct MeshFileData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<std::uint32_t> indices;
};

// Reads assets/models/NAME.mesh; false with an error text naming the file and key when it is
// missing, malformed, or an index points past the positions.
bool load_mesh_file(AssetLibrary& assets, const std::string& name, MeshFileData& out, std::string* error);

}  // namespace flick
