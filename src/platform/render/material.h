// material.h — how a surface looks: a small JSON file, assets/materials/NAME.material, that mesh
// renderers and the lobby's skin list name by NAME:
//   {"color": [0.9, 0.1, 0.1, 1], "texture": "textures/ball.png", "tiling": [1, 1],
//    "unlit": false, "emissive": [0, 0, 0], "specular": 0.3, "shininess": 32,
//    "transparent": false, "alpha_cutoff": 0, "double_sided": false}
// Every key is optional. "texture" is a path below the assets folder (PNG or JPEG); its colour is
// multiplied by "color". "unlit" ignores the lights (signs, the sky dome); "emissive" is added
// light of its own. "transparent" blends by alpha and is drawn after solid surfaces;
// "alpha_cutoff" above 0 cuts out texels whose alpha is below it (a net) and keeps the surface
// solid. A surface that must be seen from behind sets "double_sided".
#pragma once

#include <string>

#include "platform/core/math.h"

namespace flick {

class AssetLibrary;

struct MaterialDesc {
  std::string name;
  Color color{1, 1, 1, 1};
  std::string texture;  // path below the assets folder; empty: none
  Vec2 tiling{1, 1};
  bool unlit = false;
  Color emissive{0, 0, 0, 1};
  float specular = 0.2f;
  float shininess = 24;
  bool transparent = false;
  float alpha_cutoff = 0;
  bool double_sided = false;
};

// Reads assets/materials/NAME.material; false with an error text naming the file and key when it
// is missing or malformed.
bool load_material(AssetLibrary& assets, const std::string& name, MaterialDesc& out, std::string* error);

// The look that stands in for a material or texture that cannot be used: plain, unlit magenta,
// impossible to miss.
MaterialDesc fallback_material();

}  // namespace flick
