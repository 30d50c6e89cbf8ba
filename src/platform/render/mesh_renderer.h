// mesh_renderer.h — draws a simple shape (or a model file of shapes) on its scene object with a
// material, optionally tinted. Shapes fit the unit cube around the object's origin; the object's
// scale stretches them:
//   Box       1 × 1 × 1
//   Sphere    diameter 1
//   Plane     1 × 1 in x and z, facing up (+y)
//   Quad      1 × 1 in x and y, facing back (−z), as a sign or a net wall
//   Cylinder  diameter 1 in x and z, height 1 along y
//   Cone      base diameter 1, height 1 along y, the tip up
//   Model     the parts listed in assets/models/NAME.model (model.h)
//   Mesh      the triangles of assets/models/NAME.mesh (mesh_file.h), in the object's axes
// The material is what the lobby swaps per skin; the renderer looks it up by name each frame, so
// a change shows in the next frame. Headless runs keep the fields only.
#pragma once

#include <string>

#include "platform/runtime/runtime.h"

namespace flick {

enum class MeshShape { kBox, kSphere, kPlane, kQuad, kCylinder, kCone, kModel, kMesh };

class MeshRenderer : public Component {
 public:
  MeshShape shape = MeshShape::kBox;  // authored
  std::string model;                  // authored: NAME of assets/models/NAME.model (kModel) or .mesh (kMesh)
  MaterialRef material;               // authored: none draws the default white material
  Color color{1, 1, 1, 1};            // authored: multiplies the material's colour
  bool cast_shadows = true;           // authored: drops a shadow on the ground plane

  void set_material(MaterialRef m) { material = std::move(m); }

  static void describe(Describe<MeshRenderer>& d);
};

const char* mesh_shape_name(MeshShape shape);

}  // namespace flick

FLICK_ENUM_NAMES(flick::MeshShape, {"Box", 0}, {"Sphere", 1}, {"Plane", 2}, {"Quad", 3}, {"Cylinder", 4}, {"Cone", 5},
                 {"Model", 6}, {"Mesh", 7})
