/*
 * Builds one-unit shapes centred on the origin as indexed triangles, without touching GL. The
 * builders append vertices through add and indices through tri, and need not care which way a
 * triangle runs. make_mesh picks a builder and then runs orient once over the result, which
 * settles the winding from the vertex normals.
 */
#include "backends/gl/gl_meshes.h"

#include <cmath>
#include <utility>

namespace flick {

namespace {

constexpr float kPi = 3.14159265358979f;

std::uint32_t add(MeshData& m, Vec3 p, Vec3 n, Vec2 uv) {
  m.vertices.push_back({p, n, uv});
  return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

void tri(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  m.indices.insert(m.indices.end(), {a, b, c});
}

// Each triangle turns its front to the side its vertex normals point to.
void orient(MeshData& m) {
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                     &c = m.vertices[m.indices[i + 2]];
    // The sum of the three normals stands for outward even where they differ around a curve. A
    // negative dot product means the corners run the other way, and swapping two reverses them.
    Vec3 face = (b.position - a.position).cross(c.position - a.position);
    if (face.dot(a.normal + b.normal + c.normal) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
  }
}

// u and v are half edges, and texture corner (0, 0) lies at center - u - v.
void quad(MeshData& m, Vec3 center, Vec3 u, Vec3 v, Vec3 n) {
  std::uint32_t a = add(m, center - u - v, n, {0, 0});
  std::uint32_t b = add(m, center + u - v, n, {1, 0});
  std::uint32_t c = add(m, center + u + v, n, {1, 1});
  std::uint32_t d = add(m, center - u + v, n, {0, 1});
  tri(m, a, b, c);
  tri(m, a, c, d);
}

MeshData box() {
  MeshData m;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    // u must be at right angles to n: x for the ±y faces, z for ±x, y for ±z.
    Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    if (std::fabs(n.x) > 0.5f) u = {0, 0, 1};
    Vec3 v = n.cross(u);
    quad(m, n * 0.5f, u * 0.5f, v * 0.5f, n);
  }
  return m;
}

MeshData sphere() {
  MeshData m;
  const int stacks = 24, slices = 48;
  for (int i = 0; i <= stacks; ++i) {
    float theta = kPi * i / stacks;
    // The last column repeats the first one's positions with u = 1, so the texture does not run
    // backwards across the closing slice.
    for (int j = 0; j <= slices; ++j) {
      float phi = 2 * kPi * j / slices;
      Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
      add(m, n * 0.5f, n, {static_cast<float>(j) / slices, static_cast<float>(i) / stacks});
    }
  }
  for (int i = 0; i < stacks; ++i)
    for (int j = 0; j < slices; ++j) {
      std::uint32_t a = i * (slices + 1) + j, b = (i + 1) * (slices + 1) + j;
      // Rows hold 49 vertices: i = 1, j = 0 gives a = 49, b = 98. At a pole two corners coincide,
      // so one triangle is enough.
      if (i > 0) tri(m, a, b, a + 1);
      if (i < stacks - 1) tri(m, a + 1, b, b + 1);
    }
  return m;
}

MeshData cylinder(bool cone) {
  MeshData m;
  const int slices = 40;
  for (int j = 0; j <= slices; ++j) {
    float phi = 2 * kPi * j / slices;
    float c = std::cos(phi), s = std::sin(phi);
    // The cone's side runs along (-0.5c, 1, -0.5s); its dot product with (c, 0.5, s) is -0.5 + 0.5
    // = 0.
    Vec3 n = cone ? Vec3{c, 0.5f, s}.normalized() : Vec3{c, 0, s};
    float u = static_cast<float>(j) / slices;
    add(m, {c * 0.5f, -0.5f, s * 0.5f}, n, {u, 0});
    add(m, cone ? Vec3{0, 0.5f, 0} : Vec3{c * 0.5f, 0.5f, s * 0.5f}, n, {u, 1});
  }
  for (int j = 0; j < slices; ++j) {
    std::uint32_t a = j * 2;
    tri(m, a, a + 2, a + 1);
    // A cone's top vertices all sit at the apex, so this triangle would have no area.
    if (!cone) tri(m, a + 1, a + 2, a + 3);
  }
  for (float y : cone ? std::vector<float>{-0.5f} : std::vector<float>{-0.5f, 0.5f}) {
    Vec3 n{0, y > 0 ? 1.0f : -1.0f, 0};
    std::uint32_t center = add(m, {0, y, 0}, n, {0.5f, 0.5f});
    for (int j = 0; j <= slices; ++j) {
      float phi = 2 * kPi * j / slices;
      add(m, {std::cos(phi) * 0.5f, y, std::sin(phi) * 0.5f}, n,
          {0.5f + std::cos(phi) * 0.5f, 0.5f + std::sin(phi) * 0.5f});
    }
    for (int j = 0; j < slices; ++j) tri(m, center, center + 1 + j, center + 2 + j);
  }
  return m;
}

}  // namespace

MeshData make_mesh(MeshShape shape) {
  MeshData m;
  switch (shape) {
    case MeshShape::kBox:
      m = box();
      break;
    case MeshShape::kSphere:
      m = sphere();
      break;
    case MeshShape::kPlane:
      quad(m, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, -0.5f}, {0, 1, 0});
      break;
    case MeshShape::kQuad:
      quad(m, {0, 0, 0}, {0.5f, 0, 0}, {0, -0.5f, 0}, {0, 0, -1});
      break;
    case MeshShape::kCylinder:
      m = cylinder(false);
      break;
    case MeshShape::kCone:
      m = cylinder(true);
      break;
    case MeshShape::kModel:
    case MeshShape::kMesh:
      break;
  }
  orient(m);
  return m;
}

}  // namespace flick
