// DataManager.h — holds the player's save record in memory and keeps it in the enciphered
// preference store.
//
// Reach it through `Singleton<DataManager>::Instance()`. When it wakes it sets the store's
// cipher key from the "store_key" setting and writes the language index; before its first frame
// it loads the stored record, or makes and stores a new one. Callers change `gameData` in place
// and call SaveData(). Its start-up step runs ahead of every other component's in the same frame,
// so a scene that holds a manager has the record loaded before its other components start.
//
// With `TestMode` set it draws a debug overlay that saves, loads, fills and erases the record
// and opens `NextScene`.
#pragma once

#include <exception>
#include <string>

#include "persistence/GameData.h"
#include "persistence/Singleton.h"

namespace flick {

class DataManager : public Singleton<DataManager> {
 public:
  using GameData = ::flick::GameData;
  using Item_Array = ::flick::Item_Array;

  // The record name the save record is kept under.
  static constexpr const char* kRecordName = "gameData";
  // Runs ahead of every other component within each phase (see the header comment).
  static constexpr int kExecutionOrder = -1000;

  std::string NextScene;  // authored: the scene the overlay's "NextScene" button opens
  GameData gameData;      // the save record in memory
  bool TestMode = false;  // authored: shows the debug overlay

  // Stores `gameData` under "gameData". Before the start-up step has run nothing is stored: the
  // record in memory is still the new one and would replace the player's stored progress.
  void SaveData();
  // The device's identifier: its last 12 characters, upper-cased (all of it when shorter).
  std::string GetTovanel12UUID() const;
  // True once the start-up step (load or create) has run, whatever its outcome.
  bool loaded() const { return loaded_; }

  static void describe(Describe<DataManager>& d);

 protected:
  void wake() override;
  void start() override;
  void draw_overlay() override;

 private:
  void CheckLanguage();
  // Reads the stored record into `gameData`; on a damaged entry reports it, keeps a copy of the
  // entry beside the store and leaves `gameData` as it is. False when the store itself cannot be
  // read: then nothing may be saved over the entry.
  bool load_stored();
  void refuse_saves(const std::exception& e);

  bool loaded_ = false;
};

}  // namespace flick
