/*
 * Moves the save record between memory and the enciphered store, and guards the stored copy
 * against being overwritten by mistake. wake() sets the cipher key, then start() looks for a
 * record and either loads it or creates one. The flag loaded_ ties the rest together: it is set
 * only when overwriting the entry is acceptable, and SaveData() refuses to write until then. Store
 * exceptions are turned into error lines.
 */
#include "persistence/DataManager.h"

#include <nlohmann/json.hpp>

#include "persistence/DeviceIdentity.h"
#include "persistence/SecurePrefsPro2.h"
#include "platform/runtime/debug_gui.h"
#include "platform/store/damaged_entry.h"

namespace flick {

// The record shows in snapshots as its stored JSON; it is never authored.
template <>
struct FieldCodec<GameData> {
  static const char* kind() { return "save record"; }
  static void load(GameData&, const Json&, LoadContext& ctx) { ctx.fail("the save record cannot be authored"); }
  static void save(const GameData& value, Json& j, const SaveContext&) { j = Json::parse(write_record_json(value)); }
};

void DataManager::describe(Describe<DataManager>& d) {
  d.field("NextScene", &DataManager::NextScene)
      .internal("gameData", &DataManager::gameData)
      .field("TestMode", &DataManager::TestMode)
      .static_field("instance", &DataManager::instance)
      .order(kExecutionOrder);
}

void DataManager::wake() {
  const std::string key = engine().settings().get("store_key");
  if (key.empty())
    report_error("the setting \"store_key\" is empty: records stored under another key will not read back");
  // The key has to be in place during the wake phase, because start() already reads and writes
  // records with it.
  SecurePrefsPro2::Init(key);
  CheckLanguage();
}

void DataManager::CheckLanguage() {
  engine().prefs().set_int("Language", 0);
  debug_log(engine().device().system_language());
}

void DataManager::start() {
  bool stored = false;
  // A failed lookup must not pass for "no record": the branch below would then store a fresh
  // record over the player's progress.
  try {
    stored = SecurePrefsPro2::HasKey(kRecordName);
  } catch (const std::exception& e) {
    refuse_saves(e);
    return;
  }
  if (!stored) {
    gameData.Equiped_Skin = 1;
    debug_log("NotFound : gameData Key");
    debug_log("Data Create : 데이터 생성");
    gameData.playerName = GetTovanel12UUID();
    // When this store fails the new record still lives in memory, and since loaded_ is set below,
    // the next SaveData() tries again.
    try {
      SecurePrefsPro2::SetClass(kRecordName, gameData);
    } catch (const std::exception& e) {
      report_error(std::string("the save record cannot be stored: ") + e.what());
    }
    loaded_ = true;  // nothing was stored before: a later save can only add
    return;
  }
  debug_log("Data Load : 기존데이터");
  // On false loaded_ stays unset, so every SaveData() is refused until a load from the overlay
  // succeeds.
  if (load_stored()) loaded_ = true;
}

// The result says whether the entry may be overwritten, not whether it was read: an unreadable
// entry that has been copied aside also gives true.
bool DataManager::load_stored() {
  try {
    // If GetClass throws, the assignment never happens, so gameData keeps what it held.
    gameData = SecurePrefsPro2::GetClass<GameData>(kRecordName);
    return true;
  } catch (const SecurePrefsError& e) {
    // The record in memory stays as it is and the next save writes over the entry; a copy of the
    // entry is kept first, so a wrong key setting cannot cost the player their progress. Without
    // the copy nothing may write over the entry.
    const std::string raw = engine().prefs().get_string(SecurePrefsPro2::entry_name(kRecordName));
    std::string why;
    auto copy = keep_damaged_entry(engine().prefs(), kRecordName, raw, &why);
    // Without a copy the entry is the only trace of the player's progress, so false keeps saving
    // blocked.
    if (!copy) {
      report_error(std::string("the stored save record cannot be read: ") + e.what() +
                   "; no copy of the entry could be kept (" + why +
                   "), so saves are refused and the stored record is kept");
      return false;
    }
    report_error(std::string("the stored save record cannot be read: ") + e.what() +
                 "; the record in memory is kept and the next save replaces the entry; the unreadable entry was "
                 "copied to " +
                 *copy);
    return true;
  } catch (const std::exception& e) {
    refuse_saves(e);
    return false;
  }
}

void DataManager::refuse_saves(const std::exception& e) {
  // The store itself failed (not the record in it): what it holds may be a good record, so no save
  // may write over it until a load succeeds.
  report_error(std::string("the preference store cannot be read: ") + e.what() +
               "; saves are refused until the save record loads, so the stored record is kept");
}

void DataManager::SaveData() {
  if (!loaded_) {
    report_error("SaveData before the save record was loaded: nothing is stored, the stored record is kept");
    return;
  }
  // A failure is reported but not passed on, so callers carry on with the record in memory
  // unchanged.
  try {
    SecurePrefsPro2::SetClass(kRecordName, gameData);
  } catch (const std::exception& e) {
    report_error(std::string("the save record cannot be stored: ") + e.what());
  }
}

std::string DataManager::GetTovanel12UUID() const { return last_12_upper(engine().device().unique_identifier()); }

void DataManager::draw_overlay() {
  DebugGui* gui = engine().debug_gui();
  if (!TestMode || gui == nullptr) return;
  // The store calls behind the buttons can throw; catching here lets the labels below still be
  // drawn in that frame.
  try {
    if (gui->button({100, 10, 100, 100}, "SaveData")) SaveData();
    // Unlike start(), this creates nothing when no record exists. A successful load here also
    // lifts an earlier refusal to save.
    if (gui->button({210, 10, 100, 100}, "LoadData")) {
      if (!SecurePrefsPro2::HasKey(kRecordName))
        debug_log("NotFound : gameData Key");
      else if (load_stored())
        loaded_ = true;
    }
    // Fills only the record in memory; nothing reaches the store until SaveData() runs.
    if (gui->button({110, 110, 100, 100}, "Refresh")) {
      Random& random = engine().random();
      gameData.gold = random.range(1, 1000);
      gameData.cash = random.range(1, 1000);
      std::string seconds;
      json_text::write_float(seconds, static_cast<float>(engine().delta_time()));
      gameData.playerName = "Player_" + seconds;
      gameData.playerLevel = random.range(1, 30);
      gameData.playerExp = random.range(0.0f, 95000.0f);
    }
    // Clears the store but leaves gameData and loaded_ as they are, so a permitted save afterwards
    // writes the record in memory back.
    if (gui->button({110, 210, 100, 100}, "Delete")) SecurePrefsPro2::DeleteAll();
    if (gui->button({210, 210, 100, 100}, "NextScene")) engine().load_scene(NextScene);
  } catch (const std::exception& e) {
    report_error(std::string("debug overlay: ") + e.what());
  }
  std::string exp;
  json_text::write_float(exp, gameData.playerExp);
  gui->label({0, 0, 100, 50}, "gold : " + std::to_string(gameData.gold));
  gui->label({0, 50, 100, 50}, "cash : " + std::to_string(gameData.cash));
  // The name is optional and may be unset, in which case the label shows an empty one.
  gui->label({0, 100, 100, 50}, "name : " + gameData.playerName.value_or(""));
  gui->label({0, 150, 100, 50}, "level : " + std::to_string(gameData.playerLevel));
  gui->label({0, 200, 100, 50}, "exp : " + exp);
}

FLICK_COMPONENT(DataManager)

}  // namespace flick
