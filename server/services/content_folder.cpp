/*
 * Answers GET requests for sheets, images and JSON feeds from files on disk. handle() splits the
 * target at '?', picks a route by prefix and suffix, checks the identifier and passes serve() a
 * relative path with the content type of that route. serve() resolves the path and makes sure it
 * still lies under the folder before it reads the file. The two checks cover different cases: the
 * identifier's alphabet keeps '/' and '.' out of names, and the resolved path catches links. Calls
 * share only the folder name, which they do not change.
 */
#include "services/content_folder.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

namespace flick::services {

namespace {

namespace fs = std::filesystem;

// An error as the API gives one: {"error": MESSAGE}.
Response status(int code, const std::string& message) {
  Response r;
  r.status = code;
  r.body = nlohmann::json{{"error", message}}.dump();
  return r;
}

// "a=1&b=2" as pairs, in order (no decoding: the values served here are identifiers).
std::vector<std::pair<std::string_view, std::string_view>> query_pairs(std::string_view query) {
  // The views point into the caller's query and live no longer than it does. "a=1&&b" gives ("a",
  // "1"), ("", "") and ("b", ""); a closing '&' adds no pair.
  std::vector<std::pair<std::string_view, std::string_view>> out;
  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    std::size_t eq = part.find('=');
    out.emplace_back(part.substr(0, eq), eq == std::string_view::npos ? std::string_view{} : part.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return out;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Whether `inner` is `outer` or below it, both canonical.
bool inside(const fs::path& outer, const fs::path& inner) {
  // Compares whole path components, so a sibling such as /srv/content2 does not count as inside
  // /srv/content, which a plain text prefix would allow.
  auto o = outer.begin(), i = inner.begin();
  for (; o != outer.end(); ++o, ++i)
    if (i == inner.end() || *o != *i) return false;
  return true;
}

}  // namespace

ContentFolder::ContentFolder(std::string folder) : folder_(std::move(folder)) {}

bool ContentFolder::is_identifier(std::string_view id) {
  if (id.empty() || id.size() > kMaxIdentifier) return false;
  // Explicit ASCII ranges keep the answer independent of the locale; the bytes of an accented
  // UTF-8 letter fail.
  for (char c : id)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  return true;
}

Response ContentFolder::handle(const Request& request) const {
  std::string_view target = request.path;
  std::size_t q = target.find('?');
  std::string_view path = target.substr(0, q);
  std::string_view query = q == std::string_view::npos ? std::string_view{} : target.substr(q + 1);

  constexpr std::string_view kSheets = "/spreadsheets/u/0/d/", kExport = "/export";
  constexpr std::string_view kFiles = "/files/", kData = "/data", kJson = ".json";
  // The length test stops the prefix and suffix from sharing a slash. "/spreadsheets/u/0/d/export"
  // has 26 characters and matches both, but 20 + 7 are needed; without the test the length of the
  // identifier below would wrap around.
  bool sheet = path.size() >= kSheets.size() + kExport.size() && starts_with(path, kSheets) && ends_with(path, kExport);
  bool file = starts_with(path, kFiles);
  // The path is judged before the method, so a POST to an unknown path is 404, not 405.
  if (!sheet && !file) return status(404, "not found");
  if (request.method != "GET") {
    Response r = status(405, "only GET is served here");
    r.headers.emplace_back("Allow", "GET");
    return r;
  }

  if (sheet) {
    std::string_view id = path.substr(kSheets.size(), path.size() - kSheets.size() - kExport.size());
    if (!is_identifier(id)) return status(400, "the sheet identifier is not letters, digits, - and _");
    // The export of the first tab as tab-separated values, the only form kept here.
    std::string_view format, query_id, gid;
    // When a key is repeated the last value wins, and other keys are ignored.
    for (auto [k, v] : query_pairs(query)) {
      if (k == "format") format = v;
      if (k == "id") query_id = v;
      if (k == "gid") gid = v;
    }
    // A parameter that was not sent is still an empty view here and fails its comparison, so all
    // three are required.
    if (format != "tsv" || query_id != id || gid != "0")
      return status(404, "only format=tsv of the sheet's own id and gid=0 is served");
    return serve("sheets/" + std::string(id) + ".tsv", "text/tab-separated-values; charset=utf-8");
  }

  std::string_view name = path.substr(kFiles.size());
  if (ends_with(name, kData)) {
    std::string_view id = name.substr(0, name.size() - kData.size());
    if (!is_identifier(id)) return status(400, "the file identifier is not letters, digits, - and _");
    // The PNG wins when both images exist. Only a 404 leads on to the JPEG: a PNG that is too
    // large or unreadable is reported as 500.
    Response png = serve("files/" + std::string(id) + ".png", "image/png");
    if (png.status != 404) return png;
    return serve("files/" + std::string(id) + ".jpg", "image/jpeg");
  }
  if (ends_with(name, kJson)) {
    std::string_view id = name.substr(0, name.size() - kJson.size());
    if (!is_identifier(id)) return status(400, "the feed name is not letters, digits, - and _");
    return serve("files/" + std::string(id) + ".json", "application/json");
  }
  return status(404, "not found");
}

Response ContentFolder::serve(const std::string& relative, const std::string& content_type) const {
  std::error_code ec;
  // canonical() reports an error for a path that does not exist, so a missing folder here, or a
  // missing file below, ends as 404.
  fs::path root = fs::canonical(folder_, ec);
  if (ec) return status(404, "not found");
  fs::path file = fs::canonical(root / relative, ec);
  // A link that leads out of the folder is served as if it were not there.
  if (ec || !inside(root, file) || !fs::is_regular_file(file, ec)) return status(404, "not found");
  auto size = fs::file_size(file, ec);
  if (ec) return status(404, "not found");
  // Tested before the buffer is allocated, which bounds the memory one reply takes; a file of
  // exactly kMaxFileBytes still passes.
  if (size > kMaxFileBytes) return status(500, "the file is too large to serve");
  std::ifstream in(file, std::ios::binary);
  std::string body(static_cast<std::size_t>(size), '\0');
  // A file that failed to open, or shrank since its size was taken, gives a short read and becomes
  // 500 instead of a body padded with zeros.
  if (!in.read(body.data(), static_cast<std::streamsize>(body.size()))) return status(500, "the file cannot be read");
  Response r;
  r.content_type = content_type;
  r.body = std::move(body);
  return r;
}

}  // namespace flick::services
