// content_folder.h — promotion content served from a folder, as one function from a request to a
// response with no sockets: the game registers it in-process under its embedded origin, and a
// server can hand it what it received over the network.
//
//   GET /spreadsheets/u/0/d/ID/export?format=tsv&id=ID&gid=0  → FOLDER/sheets/ID.tsv
//   GET /files/NAME.json                                       → FOLDER/files/NAME.json (a feed)
//   GET /files/ID/data                                         → FOLDER/files/ID.png, else ID.jpg
//
// ID and NAME are identifiers: letters, digits, "-" and "_", at most 128 of them; anything else is
// 400, so no request names a file outside the folder (and a file whose real path, links followed,
// leaves the folder is 404). A missing file or an unknown path is 404, a method other than GET 405,
// a file above kMaxFileBytes 500; every error is {"error": "..."}, as the API's are. Bodies are read
// from disk on each request, so a publisher edits the files while the server runs. handle() may be
// called from several threads at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "services/dispatcher.h"

namespace flick::services {

class ContentFolder {
 public:
  static constexpr std::size_t kMaxFileBytes = 16u << 20;
  static constexpr std::size_t kMaxIdentifier = 128;

  explicit ContentFolder(std::string folder);

  Response handle(const Request& request) const;

  // Letters, digits, "-" and "_" only, between 1 and kMaxIdentifier of them.
  static bool is_identifier(std::string_view id);

 private:
  Response serve(const std::string& relative, const std::string& content_type) const;

  std::string folder_;
};

}  // namespace flick::services
