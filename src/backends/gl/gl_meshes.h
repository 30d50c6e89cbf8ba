// gl_meshes.h — the vertex data of the mesh renderer's shapes (mesh_renderer.h gives their sizes):
// position, normal and texture coordinate per vertex, triangles wound so that the face seen from
// outside is the front. Built on the CPU, once, then uploaded.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/mesh_renderer.h"

namespace flick {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
};

// The shape's mesh; Model and Mesh have none of their own (an empty mesh).
MeshData make_mesh(MeshShape shape);

}  // namespace flick
