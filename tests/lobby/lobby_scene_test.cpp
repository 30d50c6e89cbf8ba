// The shipped lobby scene "Robby" in-process, on a save record written first: what it opens at,
// the order its helpers are ready in, and the skin materials it and the match hold.
#include <gtest/gtest.h>

#include <set>

#include "lobby/DataBaseScript.h"
#include "lobby/Robby_Script.h"
#include "match/ItemManager.h"
#include "persistence/DataManager.h"
#include "persistence/Singleton.h"
#include "platform/render/material.h"
#include "platform/render/mesh_file.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/ui_label.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

// Each test gets a fresh TestWorld over the shipped assets. The order is store_record() first,
// which leaves a save behind through the real DataManager, then open() for the scene under test,
// then reads through text(), material() and errors().
class ShippedLobby : public ::testing::Test {
 protected:
  ShippedLobby() : w(FLICK_ASSETS_DIR) {
    // The shipped scenes take their identifiers from the shipped settings.
    w.settings().load_file(std::string(FLICK_ASSETS_DIR) + "/settings.json", nullptr);
    // Set after load_file(), so that a value from the settings file cannot replace it, and before
    // a scene with a DataManager is loaded.
    w.settings().set("store_key", "test key");
  }

  // Stores a record with this best score and equipped skin, as an earlier match would have.
  void store_record(int best, int skin) {
    // A scene with little more than a DataManager lets the component itself write the record, so
    // the tests need not know its stored form.
    w.add_scene(
        "Boot",
        R"({"objects": [{"name": "Save", "components": [{"type": "DataManager"}, {"type": "Single_Dondes"}]}]})");
    w.load("Boot");
    // One frame runs before the singleton is fetched, so that the component has started before its
    // gameData is changed.
    w.run_frames(1);
    DataManager* data = Singleton<DataManager>::Instance();
    data->gameData.MAX_SCORE = best;
    data->gameData.Equiped_Skin = skin;
    data->SaveData();
  }
  void open(const char* scene = "Robby") {
    w.load(scene);
    w.run_frames(2);
  }
  // Nothing is checked on the way to the label, so the path must name an existing object that has
  // a UILabel; material() asks the same for a MeshRenderer.
  std::string text(const char* path) { return w.engine().find(path)->get_component<UILabel>()->text(); }
  std::string material(const std::string& path) {
    return w.engine().find(path)->get_component<MeshRenderer>()->material.name;
  }
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    // rfind with position 0 can match only at the start of the line, so a line with "error: "
    // further in is not collected. The prefix stays in the result.
    for (const std::string& l : w.log())
      if (l.rfind("error: ", 0) == 0) out.push_back(l);
    return out;
  }

  TestWorld w;
};

// Paths are relative to the footballer's root, so one list serves "Character/" in the lobby and
// "Player/" in the match. The boots are left out because they keep a material of their own.
const char* const kKitParts[] = {
    "Body/Shirt",        "Body/Shorts",      "Body/Shoulder_L/Sleeve_L", "Body/Shoulder_R/Sleeve_R",
    "Body/Hip_L/Sock_L", "Body/Hip_R/Sock_R"};

TEST_F(ShippedLobby, ARecordWithBest57AndSkin0OpensAtSkin1ShowingThe57) {
  store_record(57, 0);
  open();
  EXPECT_EQ(text("UI_NORMAL/Skin/Counter"), "1/23");
  EXPECT_EQ(text("UI_NORMAL/Top/Score"), "57");
  for (const char* part : kKitParts) EXPECT_EQ(material(std::string("Character/") + part), "kit_01") << part;
  // The fallback 7 differs from the expected 0, so the check fails if the key was never written.
  EXPECT_EQ(w.prefs().get_int("bgm", 7), 0);
  // Only the missing play services and ad network of this world are reported: the catalogue, the
  // materials and the online controller were all ready before the lobby's start-up.
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "error: \"Online\" (GPGSEventListener): no play services: no events are relayed",
                          "error: \"Online\" (SocialManager): no play services: the player is not signed in",
                          "error: \"BottomBanner\" (ADMOB_MAIN): no ad network: no bottom banner is made"}));
}

TEST_F(ShippedLobby, AStoredSkinPastTheCatalogueIsShownAsTheLastWithOneErrorLine) {
  store_record(3, 40);
  open();
  EXPECT_EQ(text("UI_NORMAL/Skin/Counter"), "23/23");
  EXPECT_EQ(material("Character/Body/Shirt"), "kit_23");
  int past = 0;
  // Each line adds 0 or 1, so the sum is the number of lines with that text; a second report of
  // the same skin would make it 2.
  for (const std::string& e : errors()) past += e.find("past MAX_INDEX_SKIN") != std::string::npos;
  EXPECT_EQ(past, 1);
  EXPECT_EQ(Singleton<DataManager>::Instance()->gameData.Equiped_Skin, 40) << "kept until a match is started";
}

TEST_F(ShippedLobby, TheMatchKickerWearsTheEquippedSkin) {
  store_record(0, 9);
  open("Match");
  for (const char* part : kKitParts) EXPECT_EQ(material(std::string("Player/") + part), "kit_09") << part;
  EXPECT_EQ(material("Player/Body/Hip_R/Boot_R"), "boots");
}

// The match dresses its kicker by the lobby's rule: what the lobby showed is what is worn.
TEST(ShippedScenes, TheMatchKickerWearsAStoredSkinAsTheLobbyShowsIt) {
  // Building the fixture by hand allows two worlds, one after the other, inside one test.
  // TestBody() is pure virtual in gtest's Test and must be defined, and the using line makes the
  // protected helpers callable from outside.
  struct Fresh : ShippedLobby {
    void TestBody() override {}
    using ShippedLobby::material, ShippedLobby::open, ShippedLobby::store_record, ShippedLobby::errors;
  };
  // The cases sit on both sides of the limits: 23 is the last skin and gives no error, 24 is the
  // first one past it and falls back to kit_23 with one line, while 0 and -5 become kit_01
  // silently.
  struct Case {
    int stored;
    const char* kit;
    bool past;  // one error line for a skin past the last
  } cases[] = {{9, "kit_09", false}, {23, "kit_23", false}, {24, "kit_23", true},
               {40, "kit_23", true}, {0, "kit_01", false},  {-5, "kit_01", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    std::string in_lobby;
    {
      // The block ends the lobby's world before the match's is built, because the DataManager
      // singleton is shared by the whole process. Only the material name is carried out.
      Fresh lobby;
      lobby.store_record(0, c.stored);
      lobby.open();
      in_lobby = lobby.material("Character/Body/Shirt");
    }
    Fresh match;
    match.store_record(0, c.stored);
    match.open("Match");
    EXPECT_EQ(in_lobby, c.kit);
    for (const char* part : kKitParts) EXPECT_EQ(match.material(std::string("Player/") + part), c.kit) << part;
    int past = 0;
    for (const std::string& e : match.errors()) past += e.find("is past MAX_INDEX_SKIN 23") != std::string::npos;
    EXPECT_EQ(past, c.past ? 1 : 0);
  }
}

TEST_F(ShippedLobby, EverySkinHasItsOwnKitAndTheFootballerMeshesLoad) {
  open();
  ItemManager* items = ItemManager::instance.get();
  ASSERT_NE(items, nullptr);
  // This must stop the test on failure, since playermat[1] is read below; 24 entries are the
  // indices 0 to 23.
  ASSERT_EQ(items->playermat.size(), 24u) << "skins 0 to MAX_INDEX_SKIN";
  EXPECT_EQ(DataBaseScript::instance->MAX_INDEX_SKIN, 23);
  std::set<std::string> textures;
  for (std::size_t i = 0; i < items->playermat.size(); ++i) {
    MaterialDesc m;
    std::string error;
    ASSERT_TRUE(load_material(w.assets(), items->playermat[i].name, m, &error)) << error;
    // A set drops duplicates, so two skins sharing a texture would leave it below 23. Skin 0 is
    // kept out because it shares its texture with skin 1.
    if (i > 0) textures.insert(m.texture);
    if (i == 0) {
      MaterialDesc one;
      ASSERT_TRUE(load_material(w.assets(), items->playermat[1].name, one, &error)) << error;
      EXPECT_EQ(m.texture, one.texture) << "skin 0 is drawn as skin 1";
    }
  }
  EXPECT_EQ(textures.size(), 23u) << "skins 1 to 23 are 23 different kits";
  // Every mesh a renderer of the footballer names loads, and is more than a box.
  std::function<void(GameObject&)> check = [&](GameObject& o) {
    // Renderers with another shape are passed over, but their children are still visited. The
    // lambda is held in a std::function so that it can call itself.
    if (auto* r = o.get_component<MeshRenderer>(); r && r->shape == MeshShape::kMesh) {
      MeshFileData mesh;
      std::string error;
      EXPECT_TRUE(load_mesh_file(w.assets(), r->model, mesh, &error)) << error;
      // Three indices make one triangle. A plain box has 36 indices, so 12 triangles, and fails
      // this bound.
      EXPECT_GT(mesh.indices.size() / 3, 100u) << r->model;
    }
    for (GameObject* child : o.children()) check(*child);
  };
  check(*w.engine().find("Character"));
}

TEST_F(ShippedLobby, AMeshFileWithAStrayIndexIsRefused) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Each text breaks one rule: with three vertices the valid indices are 0 to 2, so 3 is the first
  // one past the end, and five position numbers do not divide into triples. The error column is
  // only a part of the expected message.
  const Case cases[] = {
      {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,1, 0,0,1, 0,0,1], "uvs": [0,0, 1,0, 0,1],
           "indices": [0, 1, 3]})",
       "indices: 3"},
      {R"({"positions": [0,0,0, 1,0,0], "normals": [0,0,1], "uvs": [0,0, 1,0], "indices": []})",
       "one normal and one uv per position"},
      {R"({"positions": [0,0,0, 1,0], "normals": [], "uvs": [], "indices": []})",
       "positions: expected a multiple of 3"},
      {R"({"positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,1, 0,0,1, 0,0,1], "uvs": [0,0, 1,0, 0,1],
           "indices": [0, 1, -2]})",
       "indices: -2"},
      {"[1, 2]", "a mesh is a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Every case is stored at the same path, so this relies on the loader reading the text anew on
    // each call.
    w.assets().add_text("models/broken.mesh", c.text);
    MeshFileData mesh;
    std::string error;
    EXPECT_FALSE(load_mesh_file(w.assets(), "broken", mesh, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  w.assets().add_text("models/good.mesh", R"({"positions": [0,0,0, 1,0,0, 0,1,0], "normals": [0,0,1, 0,0,1, 0,0,1],
      "uvs": [0,0, 1,0, 0,1], "indices": [0, 1, 2]})");
  MeshFileData mesh;
  std::string error;
  ASSERT_TRUE(load_mesh_file(w.assets(), "good", mesh, &error)) << error;
  EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2}));
  // The flat uv list is read in pairs, so entry 2 comes from the fifth and sixth numbers, 0 and 1.
  EXPECT_EQ(mesh.uvs[2], (Vec2{0, 1}));
}

}  // namespace
}  // namespace flick::testing
