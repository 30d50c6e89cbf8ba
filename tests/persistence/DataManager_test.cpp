/*
 * Drives the DataManager component through whole game runs and checks what it logs, holds in
 * memory and leaves in the preference store. Each test owns the store and it outlives the runs, so
 * a restart is a second GameRun over the same store. The manager wakes while its scene loads, or
 * inside Singleton's Instance call, and reads its record at start-up in a following frame. Until
 * that step has dealt with the stored entry, SaveData is expected to refuse, which keeps a fresh
 * record from replacing real progress. The cipher key is static state, so a test that calls Init
 * also changes how later text is deciphered.
 */
#include "persistence/DataManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "backends/sqlite/sqlite_pref_store.h"
#include "persistence/SecurePrefsPro2.h"
#include "persistence/game_run.h"
#include "support/process.h"

namespace flick {
namespace {

using testing::GameRun;

constexpr const char* kManagerScene =
    R"({"objects": [{"name": "Save", "components": [{"type": "DataManager", "NextScene": "Other"}]}]})";
constexpr const char* kEmptyScene = R"({"objects": [{"name": "Nothing"}]})";

// Deciphers with whichever key was given to Init last, so a run with another store_key must not
// come between the save and this call.
std::string stored_json(PrefStore& prefs) {
  return SecurePrefsPro2::decipher(prefs.get_string(SecurePrefsPro2::entry_name("gameData")));
}

// Throws instead of returning null, so a missing manager ends the test with a message. The
// reference is good only while the manager's scene stays loaded.
DataManager& manager_of(GameRun& run) {
  auto* m = run.engine().find_object_of_type<DataManager>();
  if (!m) throw std::runtime_error("no DataManager");
  return *m;
}

// Plays one run of the game on `prefs`: the manager's scene, a couple of frames.
void play(GameRun& run, const char* scene = kManagerScene) {
  run.add_scene("Main", scene);
  run.add_scene("Other", kEmptyScene);
  run.load("Main");
  run.run_frames(2);
}

TEST(DataManager, FirstRunStoresANewRecordNamedAfterTheDevice) {
  auto prefs = make_memory_pref_store();
  GameRun run(*prefs);
  run.device().id = "ffff-ffff-0123456789ab";
  play(run);
  // The whole log is compared, so an extra line fails too. The language comes from waking, the
  // other two from finding no record and creating one at start-up.
  const std::vector<std::string> expected_log = {"English", "NotFound : gameData Key", "Data Create : 데이터 생성"};
  EXPECT_EQ(run.log(), expected_log);
  std::string flags;
  // Joins 200 flags with commas, leaving the comma out before the first one so that the text
  // matches a JSON array.
  for (int i = 0; i < 200; ++i) flags += i ? ",false" : "false";
  // Pins the exact stored text: member names, their order, and null for the lists that were not
  // set. Renaming or reordering members changes what this compares.
  EXPECT_EQ(stored_json(*prefs),
            R"({"gold":0,"cash":0,"playerName":"0123456789AB","playerLevel":0,"playerExp":0,"MAX_SCORE":0,)"
            R"("Inven":null,"stageClear":null,"Skin_Bool":[)" +
                flags + R"(],"Equiped_Skin":1})");
  // The fallback of -1 tells an entry that is absent from one stored as 0.
  EXPECT_EQ(prefs->get_int("Language", -1), 0);
  EXPECT_TRUE(manager_of(run).loaded());
}

TEST(DataManager, SecondRunLoadsTheStoredRecord) {
  auto prefs = make_memory_pref_store();
  GameData saved;
  {
    GameRun first(*prefs);
    play(first);
    DataManager& m = manager_of(first);
    m.gameData.MAX_SCORE = 9;
    m.gameData.Equiped_Skin = 4;
    m.SaveData();
    // Copied out because the first run, and the manager in it, end with this block before the
    // second run begins.
    saved = m.gameData;
  }
  GameRun second(*prefs);
  // A name made again from this identifier would be "ICE-ENTIRELY", so the last check below can
  // tell a loaded name from a new one.
  second.device().id = "another-device-entirely";
  play(second);
  EXPECT_TRUE(second.logged("Data Load : 기존데이터"));
  EXPECT_FALSE(second.logged("NotFound : gameData Key"));
  EXPECT_EQ(manager_of(second).gameData, saved);
  EXPECT_EQ(*manager_of(second).gameData.playerName, "456789ABCDEF");  // from the first run's device
}

TEST(DataManager, EveryWakeWritesLanguageZeroWhateverTheSystemLanguage) {
  auto prefs = make_memory_pref_store();
  // Starts from 1 so that the 0 read below can only come from a write made during the run.
  prefs->set_int("Language", 1);
  GameRun run(*prefs);
  run.device().language = "Korean";
  play(run);
  EXPECT_EQ(prefs->get_int("Language", -1), 0);
  EXPECT_EQ(run.log().front(), "Korean");
}

TEST(DataManager, InstanceMakesOneSurvivingManagerWhenTheScenesHoldNone) {
  auto prefs = make_memory_pref_store();
  GameRun run(*prefs);
  play(run, kEmptyScene);
  DataManager* first = Singleton<DataManager>::Instance();
  DataManager* again = Singleton<DataManager>::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, again);
  EXPECT_EQ(first->game_object().name(), "_DataManager");
  EXPECT_TRUE(first->game_object().survives_scene_loads());
  EXPECT_EQ(run.engine().find("_DataManager"), &first->game_object());
  EXPECT_EQ(run.log(), (std::vector<std::string>{"English"}));  // woke inside the request; loads later
  EXPECT_FALSE(first->loaded());
  // The frame runs the start-up step that loads the record; waking inside Instance had only logged
  // the language.
  run.run_frames(1);
  EXPECT_TRUE(first->loaded());
  run.engine().load_scene("Other");
  run.run_frames(1);
  EXPECT_EQ(Singleton<DataManager>::Instance(), first);  // lived through the scene load

  // Quitting clears the static instance but leaves the object loaded. Instance must then search
  // for it, since making another would leave two managers writing the same record.
  run.engine().notify_quit();
  EXPECT_FALSE(DataManager::instance);
  EXPECT_EQ(Singleton<DataManager>::Instance(), first);  // found again among the loaded objects
  int managers = 0;
  // Adds 1 for each root object that carries a DataManager, so a duplicate would make the sum 2.
  for (GameObject* o : run.engine().roots()) managers += o->get_component<DataManager>() != nullptr;
  EXPECT_EQ(managers, 1);
}

TEST(DataManager, InstanceUsesTheScenesManagerWithoutKeepingItAlive) {
  auto prefs = make_memory_pref_store();
  GameRun run(*prefs);
  play(run);
  DataManager* found = Singleton<DataManager>::Instance();
  ASSERT_EQ(found, &manager_of(run));
  EXPECT_EQ(found->game_object().name(), "Save");
  EXPECT_FALSE(found->game_object().survives_scene_loads());
  // The scene's own manager is not marked to survive, so it goes with its scene and the static
  // instance reads as false. The next request has to make a new, separately named one.
  run.engine().load_scene("Other");
  run.run_frames(1);
  EXPECT_FALSE(DataManager::instance);  // ended with its scene
  DataManager* made = Singleton<DataManager>::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->game_object().name(), "_DataManager");
}

TEST(DataManager, ShortDeviceIdentifiersAreUsedWhole) {
  // The name is the last twelve characters in upper case, or the whole identifier if it is
  // shorter. "z0123456789ab" has thirteen characters and loses its "z". The last row has twelve
  // characters in fourteen bytes and stays whole, so the count must be in characters. Its literal
  // is split because a hex escape would otherwise swallow the digits after it.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"abc", "ABC"},
      {"0123456789ab", "0123456789AB"},
      {"z0123456789ab", "0123456789AB"},
      {"id-\xED\x95\x9C-x", "ID-\xED\x95\x9C-X"},
      {"\xED\x95\x9C"
       "0123456789a",
       "\xED\x95\x9C"
       "0123456789A"},
  };
  for (const auto& [id, expected] : cases) {
    // A fresh store for each case, since a record left by the case before would be loaded with its
    // old name.
    auto prefs = make_memory_pref_store();
    GameRun run(*prefs);
    run.device().id = id;
    play(run);
    EXPECT_EQ(manager_of(run).GetTovanel12UUID(), expected) << id;
    // playerName is optional, so the row with an empty identifier also checks that the name is set
    // to "" and not left without a value.
    EXPECT_EQ(manager_of(run).gameData.playerName, expected) << id;
  }
}

// A stand-in for the match's game-over step: raises the best score if beaten, then saves. It
// comes before the manager in its scene file, so it starts before it unless the manager's
// start-up step is ordered first.
class BestScoreKeeper : public Component {
 public:
  int score = 0;
  // Stays -1 if start() has not run, which differs from the 0 of a new record.
  int best_seen = -1;
  void start() override {
    DataManager* data = Singleton<DataManager>::Instance();
    // Taken before the score is raised, so the test sees what the manager had loaded by the time
    // this component started.
    best_seen = data->gameData.MAX_SCORE;
    if (data->gameData.MAX_SCORE < score) data->gameData.MAX_SCORE = score;
    data->SaveData();
  }
  static void describe(Describe<BestScoreKeeper>& d) { d.field("score", &BestScoreKeeper::score); }
};
FLICK_COMPONENT(BestScoreKeeper)

TEST(DataManager, ALowerScoreInALaterRunNeverReplacesTheBest) {
  auto prefs = make_memory_pref_store();
  // The first run sees 0 and stores 7. The second sees 7, and as 7 < 3 is false it saves 7 again.
  // Had it started before the record was loaded, it would have seen 0 and offered 3 as the best.
  for (int score : {7, 3}) {
    GameRun run(*prefs);
    play(run, (R"({"objects": [{"name": "Match", "components": [{"type": "BestScoreKeeper", "score": )" +
               std::to_string(score) + R"(}]}, {"name": "Save", "components": [{"type": "DataManager"}]}]})")
                  .c_str());
    EXPECT_EQ(run.engine().find("Match")->get_component<BestScoreKeeper>()->best_seen, score == 7 ? 0 : 7);
  }
  GameRun check(*prefs);
  play(check);
  EXPECT_EQ(manager_of(check).gameData.MAX_SCORE, 7);
}

// An earlier run of the game that stored a best score of `best`.
void save_best_in_a_first_run(PrefStore& prefs, int best) {
  // The run ends when this function returns; only the store carries the score on.
  GameRun first(prefs);
  play(first);
  manager_of(first).gameData.MAX_SCORE = best;
  manager_of(first).SaveData();
}

TEST(DataManager, SaveDataBeforeTheRecordIsLoadedKeepsTheStoredRecord) {
  auto prefs = make_memory_pref_store();
  save_best_in_a_first_run(*prefs, 10);
  GameRun run(*prefs);
  play(run, kEmptyScene);
  DataManager* data = Singleton<DataManager>::Instance();
  data->gameData.MAX_SCORE = 2;  // what a caller sees before the start-up step: the new record
  // Writing here would put 2 over the stored 10. The refusal leaves the entry alone, and the next
  // frame loads 10 over the 2 in memory.
  data->SaveData();
  EXPECT_NE(run.line_starting("error: \"_DataManager\" (DataManager): SaveData before the save record was loaded"), "");
  run.run_frames(1);
  EXPECT_EQ(data->gameData.MAX_SCORE, 10);
  EXPECT_NE(stored_json(*prefs).find("\"MAX_SCORE\":10"), std::string::npos);
}

// A store whose reads fail (a locked or broken database file): the existence test, the entry reads, or both.
class FailingReads : public PrefStore {
 public:
  FailingReads(PrefStore& inner, bool has_key_fails) : inner_(inner), has_key_fails_(has_key_fails) {}
  // fail() throws, so the inner read after the comma is not reached; it is there to give the
  // return statement its type.
  std::optional<std::int32_t> find_int(std::string_view k) const override { return fail(), inner_.find_int(k); }
  std::optional<std::string> find_string(std::string_view k) const override { return fail(), inner_.find_string(k); }
  // Writes still go through to the inner store, so a save that is not refused would show up in the
  // test's comparison.
  void set_int(std::string_view k, std::int32_t v) override { inner_.set_int(k, v); }
  void set_string(std::string_view k, std::string_view v) override { inner_.set_string(k, v); }
  // With the flag off this answers truthfully, which lets the caller go on to the entry read and
  // fail there instead.
  bool has_key(std::string_view k) const override {
    if (has_key_fails_) fail();
    return inner_.has_key(k);
  }
  void delete_key(std::string_view k) override { inner_.delete_key(k); }
  void delete_all() override { inner_.delete_all(); }
  std::vector<PrefEntry> entries() const override { return inner_.entries(); }

 private:
  static void fail() { throw std::runtime_error("database is locked"); }
  // Not owned: the inner store must outlive this wrapper.
  PrefStore& inner_;
  bool has_key_fails_;
};

TEST(DataManager, AStoreThatCannotBeReadRefusesSavesSoTheStoredRecordIsKept) {
  auto prefs = make_memory_pref_store();
  save_best_in_a_first_run(*prefs, 10);
  // Read from the inner store, because reading through the failing one would throw.
  const std::string before = stored_json(*prefs);
  for (bool has_key_fails : {true, false}) {
    SCOPED_TRACE(has_key_fails ? "the existence test fails" : "the record's read fails");
    FailingReads store(*prefs, has_key_fails);
    GameRun run(store);
    play(run);
    EXPECT_NE(run.line_starting("error: \"Save\" (DataManager): the preference store cannot be read: database is "
                                "locked; saves are refused"),
              "");
    DataManager& m = manager_of(run);
    m.gameData.MAX_SCORE = 2;
    m.SaveData();
    EXPECT_NE(run.line_starting("error: \"Save\" (DataManager): SaveData before the save record was loaded"), "");
    EXPECT_EQ(stored_json(*prefs), before);
  }
}

// Each row: how the stored entry is damaged, and what the error line says about it.
struct Damage {
  const char* name;
  // A function, so that each row builds its text, and sets the key it needs, only when its turn
  // comes.
  std::function<std::string()> value;
  const char* reason;
};

std::string enciphered(const std::string& key, const std::string& json) {
  // Leaves this key set. The run that follows takes its key from its own store_key setting, which
  // is why text made under "ZQ8Q" fails there with bad padding.
  SecurePrefsPro2::Init(key);
  return SecurePrefsPro2::encipher(json);
}

// A store in memory has no folder for a copy of the entry, so the entry may not be written over.
TEST(DataManager, AnUnreadableRecordThatCannotBeCopiedIsNeverWrittenOver) {
  // In the truncated row, twelve Base64 characters decode to nine bytes, which is not a multiple
  // of the eight-byte cipher block. The later rows decipher properly and fail only when the JSON
  // is fitted to the record, where the message names the member or element.
  const Damage damages[] = {
      {"not Base64", [] { return std::string("this is not base64!"); }, "the stored text is not Base64"},
      {"truncated", [] { return enciphered("ZQ8P", R"({"MAX_SCORE":5})").substr(0, 12); },
       "the stored text cannot be deciphered: not a whole number of cipher blocks"},
      {"another key", [] { return enciphered("ZQ8Q", R"({"MAX_SCORE":5})"); },
       "the stored text cannot be deciphered: bad padding"},
      {"not JSON", [] { return enciphered("ZQ8P", "MAX_SCORE=5"); }, "the record \"gameData\" does not fit: not JSON"},
      {"not an object", [] { return enciphered("ZQ8P", "[5]"); },
       "the record \"gameData\" does not fit: expected an object, got an array"},
      {"wrong member type", [] { return enciphered("ZQ8P", R"({"MAX_SCORE":"high"})"); },
       "the record \"gameData\" does not fit: MAX_SCORE: expected a 32-bit integer, got a string"},
      {"wrong element type", [] { return enciphered("ZQ8P", R"({"Skin_Bool":[false,1]})"); },
       "the record \"gameData\" does not fit: Skin_Bool[1]: expected true or false, got 1"},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    auto prefs = make_memory_pref_store();
    const std::string entry = SecurePrefsPro2::entry_name("gameData");
    const std::string raw = damage.value();
    prefs->set_string(entry, raw);
    GameRun run(*prefs);
    play(run);
    const std::string error = run.line_starting("error: ");
    // rfind from position 0 can match only at the start, so a result of 0 means the line begins
    // with this text.
    EXPECT_EQ(
        error.rfind(
            std::string("error: \"Save\" (DataManager): the stored save record cannot be read: ") + damage.reason, 0),
        0u)
        << error;
    EXPECT_NE(error.find("; no copy of the entry could be kept (the preference store has no folder on the device), "
                         "so saves are refused and the stored record is kept"),
              std::string::npos)
        << error;
    DataManager& m = manager_of(run);
    EXPECT_EQ(m.gameData, GameData{});  // Equiped_Skin 1, no player name
    EXPECT_FALSE(m.gameData.playerName);
    m.gameData.MAX_SCORE = 3;
    m.SaveData();
    EXPECT_EQ(prefs->get_string(entry), raw) << "the save is refused";
  }
}

TEST(DataManager, AnUnreadableEntryIsCopiedBesideTheStoreBeforeItCanBeReplaced) {
  testing::TempDir dir;
  std::string error;
  // A store in a file has a folder, so here the unreadable entry can be copied and saving may go
  // on.
  auto prefs = SqlitePrefStore::open(dir.file("prefs.sqlite3"), &error);
  ASSERT_TRUE(prefs) << error;
  {
    GameRun first(*prefs);
    play(first);
    manager_of(first).gameData.MAX_SCORE = 31;
    manager_of(first).SaveData();
  }
  const std::string original = prefs->get_string(SecurePrefsPro2::entry_name("gameData"));
  const std::string copy_path = dir.file("gameData-unreadable-1.txt");
  for (int attempt = 0; attempt < 2; ++attempt) {  // a restart with the same bad setting makes no second copy
    // Differs from the first run's key only in the case of the last letter, which is enough to
    // make the record unreadable.
    GameRun mistyped(*prefs, "ZQ8p");
    play(mistyped);
    EXPECT_NE(mistyped.line_starting("error: ").find("the unreadable entry was copied to " + copy_path),
              std::string::npos)
        << mistyped.line_starting("error: ");
    // The first attempt does not save, so the second meets the same entry and must reuse its copy.
    // Only then is the entry replaced, and the checks below expect one copy with the original
    // text.
    if (attempt == 1) manager_of(mistyped).SaveData();  // now the entry is replaced
  }
  EXPECT_EQ(testing::read_text_file(copy_path), original);
  EXPECT_FALSE(std::filesystem::exists(dir.file("gameData-unreadable-2.txt")));
  EXPECT_NE(prefs->get_string(SecurePrefsPro2::entry_name("gameData")), original);
  // With the right key the copy still holds the player's progress.
  SecurePrefsPro2::Init("ZQ8P");
  EXPECT_NE(SecurePrefsPro2::decipher(testing::read_text_file(copy_path)).find("\"MAX_SCORE\":31"), std::string::npos);
}

TEST(DataManager, TheDebugOverlayIsDrawnOnlyInTestMode) {
  auto prefs = make_memory_pref_store();
  // gui() also attaches the fake GUI to the engine, so it has to be called before the frames whose
  // drawing is checked.
  GameRun run(*prefs);
  testing::FakeGui& gui = run.gui();
  play(run);
  EXPECT_TRUE(gui.draws.empty());
  manager_of(run).TestMode = true;
  run.run_frames(1);
  // Five buttons and five labels from a single frame; draws is not cleared between frames, so a
  // second frame would add ten more.
  ASSERT_EQ(gui.draws.size(), 10u);
  const std::vector<std::string> texts = {"SaveData",  "LoadData", "Refresh",  "Delete",
                                          "NextScene", "gold : 0", "cash : 0", "name : 456789ABCDEF",
                                          "level : 0", "exp : 0"};
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(gui.draws[i].text, texts[i]);
  const GuiRect next = gui.find("NextScene")->rect;
  EXPECT_EQ((std::vector<float>{next.x, next.y, next.width, next.height}), (std::vector<float>{210, 210, 100, 100}));
  const GuiRect exp = gui.find("exp : 0")->rect;
  EXPECT_EQ((std::vector<float>{exp.x, exp.y, exp.width, exp.height}), (std::vector<float>{0, 200, 100, 50}));
}

TEST(DataManager, TheDebugOverlayButtonsSaveLoadFillEraseAndSwitchScene) {
  auto prefs = make_memory_pref_store();
  GameRun run(*prefs);
  testing::FakeGui& gui = run.gui();
  play(run);
  DataManager& m = manager_of(run);
  m.TestMode = true;
  const std::string created = stored_json(*prefs);
  // Runs one frame with one label waiting to be pressed. The fake GUI removes the label when a
  // button with that text is drawn, so a label left over means no such button appeared. The ASSERT
  // returns from the lambda only, and the test itself carries on.
  auto press = [&](const char* label) {
    gui.to_press = {label};
    run.run_frames(1);
    ASSERT_TRUE(gui.to_press.empty()) << label;
  };

  press("Refresh");
  EXPECT_GE(m.gameData.gold, 1);
  EXPECT_LE(m.gameData.gold, 999);
  EXPECT_GE(m.gameData.cash, 1);
  EXPECT_LE(m.gameData.cash, 999);
  EXPECT_GE(m.gameData.playerLevel, 1);
  EXPECT_LE(m.gameData.playerLevel, 29);
  EXPECT_GE(m.gameData.playerExp, 0.0f);
  EXPECT_LE(m.gameData.playerExp, 95000.0f);
  EXPECT_EQ(*m.gameData.playerName, "Player_0.016667");  // the last frame's 16667 microseconds
  EXPECT_EQ(stored_json(*prefs), created);               // nothing stored
  run.run_frames(1);
  EXPECT_EQ(gui.label_starting("gold : "), "gold : " + std::to_string(m.gameData.gold));

  press("SaveData");
  const GameData saved = m.gameData;
  EXPECT_EQ(SecurePrefsPro2::GetClass<GameData>("gameData"), saved);

  // Refresh gave gold a value of at least 1, so 0 is certain to differ from the saved record and
  // the load is visible.
  m.gameData.gold = 0;
  press("LoadData");
  EXPECT_EQ(m.gameData, saved);

  // A plain entry beside the record, to show that Delete empties the whole store and not just the
  // record.
  prefs->set_int("Language", 2);
  press("Delete");
  EXPECT_TRUE(prefs->entries().empty());
  EXPECT_EQ(m.gameData, saved);  // the record in memory is unchanged
  press("LoadData");
  EXPECT_EQ(run.log().back(), "NotFound : gameData Key");
  press("SaveData");
  ASSERT_EQ(prefs->entries().size(), 1u);  // only the record
  EXPECT_EQ(prefs->entries()[0].key, SecurePrefsPro2::entry_name("gameData"));

  // The manager goes with its scene, so m must not be used after this.
  press("NextScene");
  EXPECT_EQ(run.engine().scene_name(), "Other");
  EXPECT_EQ(run.engine().find_object_of_type<DataManager>(), nullptr);
}

}  // namespace
}  // namespace flick
