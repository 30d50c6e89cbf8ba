/*
 * Finds a shape's name in the enum's name table and registers the renderer with its described
 * fields.
 */
#include "platform/render/mesh_renderer.h"

namespace flick {

const char* mesh_shape_name(MeshShape shape) {
  for (const EnumName& n : EnumTraits<MeshShape>::names())
    if (n.value == static_cast<int>(shape)) return n.name;
  // A value missing from the table still gives printable text, not a null pointer.
  return "?";
}

void MeshRenderer::describe(Describe<MeshRenderer>& d) {
  d.field("shape", &MeshRenderer::shape)
      .field("model", &MeshRenderer::model)
      .field("material", &MeshRenderer::material)
      .field("color", &MeshRenderer::color)
      .field("cast_shadows", &MeshRenderer::cast_shadows);
}

FLICK_COMPONENT(MeshRenderer)

}  // namespace flick
