// static_folder.h — a folder of static files served over HTTP (`flickgame-services --web DIR`): the browser
// build of the game beside the API, for a publisher who hosts both on one server.
//
// GET and HEAD only (405 otherwise). A path names a file under the folder after its %XX escapes are decoded;
// a "." or ".." segment, a backslash, a NUL or another control byte is 400; a segment starting with "." (hidden
// files), an empty segment, a missing file, and a file whose real path (links followed) leaves the folder are
// 404. A folder's path gives its index.html or 404: folders are never listed. Types come from the file's
// extension (.wasm is application/wasm); compressible types are sent gzip-compressed when the request's
// Accept-Encoding takes gzip (Vary: Accept-Encoding). Each reply has an ETag and a matching If-None-Match is 304;
// "Cache-Control: no-cache" makes browsers revalidate, so a new build is picked up at once. Files are read and
// compressed once per version (size, time and inode), kept up to kCacheBytes in all and shared by every reply
// that sends them; a file above kMaxFileBytes is 500. handle() may be called from several threads at once.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "services/http_server.h"

namespace flick::services {

class StaticFolder {
 public:
  static constexpr std::size_t kMaxFileBytes = 64u << 20;
  static constexpr std::size_t kCacheBytes = 256u << 20;

  // Throws std::runtime_error when FOLDER is not a readable folder.
  explicit StaticFolder(const std::string& folder);

  HttpReply handle(const Request& request) const;

  // The type of a file name's extension ("application/octet-stream" when unknown).
  static const char* content_type(std::string_view name);

 private:
  struct Version {
    unsigned long long device = 0, inode = 0, size = 0;
    long long modified_ns = 0;
    bool operator==(const Version&) const = default;
  };
  struct Entry {
    Version version;
    std::shared_ptr<const std::string> raw;
    std::shared_ptr<const std::string> gzip;  // null until asked for; equal to raw when it does not shrink
  };

  struct Bodies {
    std::shared_ptr<const std::string> raw, gzip;
  };
  Bodies cached(const std::string& path, const Version& v) const;
  void remember(const std::string& path, const Version& v, std::shared_ptr<const std::string> raw,
                std::shared_ptr<const std::string> gzip) const;

  std::string root_;  // real path, no trailing "/"
  mutable std::mutex mutex_;
  mutable std::unordered_map<std::string, Entry> cache_;
  mutable std::size_t cache_bytes_ = 0;
};

}  // namespace flick::services
