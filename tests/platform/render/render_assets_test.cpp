/*
 * Feeds JSON text to an AssetLibrary and checks what load_material and load_model make of it. Both
 * tests first load one good file and compare the filled description value by value, then run a
 * table of faulty files. The loaders report a fault by returning false and filling the error
 * string, so the tables look for a fragment of that text.
 */
#include <gtest/gtest.h>

#include "platform/render/material.h"
#include "platform/render/model.h"
#include "support/test_world.h"

namespace flick {
namespace {

TEST(RenderAssets, MaterialFilesReadEveryKeyAndNameTheirFaults) {
  AssetLibrary assets;
  // The keys comment and generated_by hold no material value but must be accepted, while the
  // misspelt colour in the table below fails the load.
  assets.add_text("materials/ball.material",
                  R"({"color": [0.5, 0.25, 1], "texture": "textures/ball.png", "tiling": [2, 3], "unlit": true,
                      "emissive": [0.1, 0.2, 0.3], "specular": 0.7, "shininess": 8, "transparent": true,
                      "alpha_cutoff": 0.4, "double_sided": true, "comment": "x",
                      "generated_by": "scripts/make-x.py"})");
  MaterialDesc m;
  std::string error;
  ASSERT_TRUE(load_material(assets, "ball", m, &error)) << error;
  // Three numbers are enough for a color: the alpha left out becomes 1.
  EXPECT_EQ(m.color, (Color{0.5f, 0.25f, 1, 1}));
  EXPECT_EQ(m.texture, "textures/ball.png");
  EXPECT_EQ(m.tiling, (Vec2{2, 3}));
  EXPECT_TRUE(m.unlit && m.transparent && m.double_sided);
  EXPECT_FLOAT_EQ(m.alpha_cutoff, 0.4f);
  EXPECT_FLOAT_EQ(m.emissive.b, 0.3f);

  // The error is only a fragment, because the full message may also begin with the file's path.
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    const char* error;
  } cases[] = {
      {"absent", nullptr, "no material \"absent\" (materials/absent.material)"},
      {"notjson", "{", "materials/notjson.material: a material must be a JSON object"},
      {"badcolor", R"({"color": "red"})", "materials/badcolor.material: color: expected [r, g, b]"},
      {"escape", R"({"texture": "../../etc/passwd"})", "texture: expected a path below the assets folder"},
      {"rooted", R"({"texture": "/etc/passwd"})", "texture: expected a path below the assets folder"},
      {"flag", R"({"unlit": 1})", "unlit: expected true or false"},
      {"extra", R"({"colour": [1, 1, 1]})", "colour: unknown key of a material"},
  };
  for (const Case& c : cases) {
    // The absent row adds no file, so its load must fail on the lookup and not on the parsing.
    if (c.text) assets.add_text(std::string("materials/") + c.name + ".material", c.text);
    MaterialDesc out;
    std::string e;
    EXPECT_FALSE(load_material(assets, c.name, out, &e)) << c.name;
    EXPECT_NE(e.find(c.error), std::string::npos) << c.name << ": " << e;
  }
  // The name itself may not climb out of the materials folder either.
  EXPECT_FALSE(load_material(assets, "../x", m, &error));
  EXPECT_EQ(fallback_material().color, (Color{1, 0, 1, 1}));
}

TEST(RenderAssets, ModelFilesListShapedParts) {
  AssetLibrary assets;
  assets.add_text("models/goal.model", R"({"parts": [
      {"shape": "Cylinder", "position": [1, 2, 3], "euler": [0, 0, 90], "scale": [0.1, 2, 0.1], "material": "post"},
      {"shape": "Quad", "color": [1, 1, 1, 0.5], "cast_shadows": false}]})");
  ModelDesc m;
  std::string error;
  ASSERT_TRUE(load_model(assets, "goal", m, &error)) << error;
  ASSERT_EQ(m.parts.size(), 2u);
  EXPECT_EQ(m.parts[0].shape, MeshShape::kCylinder);
  EXPECT_EQ(m.parts[0].position, (Vec3{1, 2, 3}));
  EXPECT_EQ(m.parts[0].material, "post");
  // A turn of 90 degrees about z carries (1, 0, 0) to (0, 1, 0), so y comes out as 1 within float
  // rounding.
  EXPECT_NEAR(m.parts[0].rotation.rotate({1, 0, 0}).y, 1, 1e-5);
  EXPECT_FALSE(m.parts[1].cast_shadows);
  EXPECT_FLOAT_EQ(m.parts[1].color.a, 0.5f);

  struct Case {
    const char* name;
    const char* text;
    const char* error;
  } cases[] = {
      {"absent", nullptr, "no model \"absent\" (models/absent.model)"},
      {"noparts", R"({"part": []})", "a model is a JSON object with a \"parts\" array"},
      {"noshape", R"({"parts": [{"position": [0, 0, 0]}]})", "parts[0]: every part names a \"shape\""},
      {"nested", R"({"parts": [{"shape": "Model"}]})", "parts[0]: shape: expected Box, Sphere"},
      {"badscale", R"({"parts": [{"shape": "Box"}, {"shape": "Box", "scale": [1, 2]}]})",
       "parts[1]: scale: expected [x, y, z]"},
  };
  // In badscale the first part is valid, so the index in parts[1] shows that the message counts
  // from 0 and points at the faulty part.
  for (const Case& c : cases) {
    if (c.text) assets.add_text(std::string("models/") + c.name + ".model", c.text);
    ModelDesc out;
    std::string e;
    EXPECT_FALSE(load_model(assets, c.name, out, &e)) << c.name;
    EXPECT_NE(e.find(c.error), std::string::npos) << c.name << ": " << e;
  }
}

}  // namespace
}  // namespace flick
