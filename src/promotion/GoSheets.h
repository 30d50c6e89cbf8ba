// GoSheets.h — downloads a published sheet as tab-separated text, keeps the last good download in
// memory, and answers one cell per request through a callback.
//
// Rows and columns count from 1: row r is the r-th line (lines end at a line feed only, so a
// carriage return stays in the line's last cell), column c the c-th tab-separated cell. Nothing is
// trimmed. A request for the cached address downloads nothing and answers one frame later;
// requests answered from the cache in one frame call back in the order they were made. A request
// for another address downloads it (requests made before a download ends each download again).
// A failed download, or an empty body, sets ERROR_BOOL, logs "NO INTERNET" and calls nothing back,
// as do cached answers while ERROR_BOOL is set; a cell outside the sheet calls nothing back.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/runtime.h"

namespace flick {

class Settings;

class GoSheets : public Component {
 public:
  using CellCallback = std::function<void(const std::string& url, int column, int row, const std::string& value)>;

  bool ERROR_BOOL = false;  // the most recently completed download failed

  // Starts GetSheet with the same arguments and returns at once.
  void GetCell(std::string url, int column, int row, CellCallback method);
  // Answers one request (a timed routine).
  Routine GetSheet(std::string url, int column, int row, CellCallback method);
  // Forgets the cached sheet: the next request downloads again.
  void ClearCache();

  // The export address of the sheet `sheet_id`: the base address (the setting "sheets_base"),
  // "/spreadsheets/u/0/d/", the id, "/export?format=tsv&id=", the id, "&gid=0".
  static std::string sheet_address(const Settings& settings, std::string_view sheet_id);

  static void describe(Describe<GoSheets>& d);

 private:
  bool cached_cell(int column, int row, std::string& out) const;

  std::string cachedURL;
  std::string cachedSheet;
  std::vector<std::size_t> line_starts_;  // where each line of cachedSheet begins
};

}  // namespace flick
