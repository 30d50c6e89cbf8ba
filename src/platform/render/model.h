// model.h — a composed model: a small JSON file, assets/models/NAME.model, listing simple shapes
// placed relative to the object that draws it (a goal frame, a stand of seats):
//   {"parts": [{"shape": "Cylinder", "position": [0, 1, 0], "euler": [0, 0, 90],
//               "scale": [0.1, 2, 0.1], "material": "post", "color": [1, 1, 1, 1]}, ...]}
// "shape" is one of the mesh renderer's shapes except Model; every other key is optional
// (no "material": the drawing renderer's own material). Parts that a game component must reach
// (the lobby's skin parts) are scene objects with their own renderers instead.
#pragma once

#include <string>
#include <vector>

#include "platform/render/mesh_renderer.h"

namespace flick {

struct ModelPart {
  MeshShape shape = MeshShape::kBox;
  Vec3 position;
  Quat rotation;
  Vec3 scale{1, 1, 1};
  std::string material;  // empty: the renderer's material
  Color color{1, 1, 1, 1};
  bool cast_shadows = true;
};

struct ModelDesc {
  std::string name;
  std::vector<ModelPart> parts;
};

// Reads assets/models/NAME.model; false with an error text naming the file, part and key.
bool load_model(AssetLibrary& assets, const std::string& name, ModelDesc& out, std::string* error);

}  // namespace flick
