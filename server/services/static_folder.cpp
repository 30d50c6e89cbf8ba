/*
 * Turns a request path into one opened regular file under the root and answers with its bytes, raw
 * or gzip-compressed. handle() decodes and checks the path and opens the file, then takes size,
 * version and real path from the descriptor, so a file swapped in under the same name meanwhile
 * cannot mix with it. cached() and remember() share a map under one mutex, which is free while
 * files are read and compressed; two threads may therefore prepare the same new file, and the
 * later remember() finds the earlier entry. Replies share the bodies, which outlive a replaced
 * entry.
 */
#include "services/static_folder.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "services/http_request_head.h"

namespace flick::services {

namespace {

struct Type {
  const char* extension;
  const char* type;
  // False for formats that are compressed already, where gzip costs time and gains little; also
  // decides whether a reply carries Vary.
  bool compressible;
};

constexpr Type kTypes[] = {
    {".html", "text/html; charset=utf-8", true},
    {".js", "text/javascript; charset=utf-8", true},
    {".mjs", "text/javascript; charset=utf-8", true},
    {".css", "text/css; charset=utf-8", true},
    {".json", "application/json", true},
    {".map", "application/json", true},
    {".webmanifest", "application/manifest+json", true},
    {".wasm", "application/wasm", true},
    {".data", "application/octet-stream", true},
    {".txt", "text/plain; charset=utf-8", true},
    {".xml", "application/xml", true},
    {".svg", "image/svg+xml", true},
    {".ttf", "font/ttf", true},
    {".otf", "font/otf", true},
    {".woff", "font/woff", false},
    {".woff2", "font/woff2", false},
    {".png", "image/png", false},
    {".jpg", "image/jpeg", false},
    {".jpeg", "image/jpeg", false},
    {".gif", "image/gif", false},
    {".webp", "image/webp", false},
    {".ico", "image/x-icon", false},
};

const Type* type_of(std::string_view name) {
  std::size_t dot = name.rfind('.');
  std::size_t slash = name.rfind('/');
  // A dot before the last slash belongs to a folder: in "/v1.2/readme" the dot is at 3 and the
  // last slash at 5, so the file has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return nullptr;
  std::string_view extension = name.substr(dot);
  for (const Type& t : kTypes)
    if (same_token(extension, t.extension)) return &t;
  return nullptr;
}

// The first header of that name wins; the pointer reaches into the request and lives no longer
// than it.
const std::string* header(const Request& request, std::string_view name) {
  for (const auto& [n, value] : request.headers)
    if (same_token(n, name)) return &value;
  return nullptr;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Whether Accept-Encoding takes gzip: named (or "*") with a weight above zero, an explicit gzip winning.
bool accepts_gzip(const Request& request) {
  const std::string* value = header(request, "accept-encoding");
  if (!value) return false;
  std::string_view rest = *value;
  // -1 is not named, 0 refused, 1 taken. "gzip;q=0, *" ends as gzip 0, any 1 and is refused; "*"
  // alone ends as -1, 1 and is accepted.
  int gzip = -1, any = -1;
  while (!rest.empty()) {
    std::size_t comma = rest.find(',');
    std::string_view element = rest.substr(0, comma);
    std::size_t semicolon = element.find(';');
    std::string_view coding = trim(element.substr(0, semicolon));
    bool weighted_out = false;
    if (semicolon != std::string_view::npos) {
      std::string_view parameter = trim(element.substr(semicolon + 1));
      if (parameter.size() > 2 && (parameter[0] == 'q' || parameter[0] == 'Q') && parameter[1] == '=')
        weighted_out = std::strtod(std::string(parameter.substr(2)).c_str(), nullptr) <= 0;
    }
    if (same_token(coding, "gzip")) gzip = weighted_out ? 0 : 1;
    if (coding == "*") any = weighted_out ? 0 : 1;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return gzip == 1 || (gzip == -1 && any == 1);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::shared_ptr<const std::string> gzip_of(const std::string& raw) {
  // 15 + 16 asks zlib for its largest window and a gzip wrapper instead of a zlib one. The buffer
  // has deflateBound's size, so a single deflate call with Z_FINISH can complete and no loop is
  // needed.
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
  std::string out(deflateBound(&z, static_cast<uLong>(raw.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int result = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (result != Z_STREAM_END) return nullptr;
  return std::make_shared<const std::string>(std::move(out));
}

HttpReply plain_error(int status, const std::string& message) { return HttpServer::error_reply(status, message); }

}  // namespace

const char* StaticFolder::content_type(std::string_view name) {
  const Type* t = type_of(name);
  return t ? t->type : "application/octet-stream";
}

StaticFolder::StaticFolder(const std::string& folder) {
  char resolved[PATH_MAX];
  struct stat s {};
  if (!::realpath(folder.c_str(), resolved) || ::stat(resolved, &s) != 0 || !S_ISDIR(s.st_mode))
    throw std::runtime_error(folder + ": not a folder");
  // Kept resolved because handle() compares it with the resolved path of the opened file; "/"
  // becomes empty so that adding "/" never doubles the slash.
  root_ = resolved;
  if (root_ == "/") root_.clear();
}

StaticFolder::Bodies StaticFolder::cached(const std::string& path, const Version& v) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = cache_.find(path);
  // Another version counts as a miss; the old entry stays until remember() replaces it.
  if (it == cache_.end() || !(it->second.version == v)) return {};
  return {it->second.raw, it->second.gzip};
}

void StaticFolder::remember(const std::string& path, const Version& v, std::shared_ptr<const std::string> raw,
                            std::shared_ptr<const std::string> gzip) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = cache_.find(path);
  if (it != cache_.end()) {
    Entry& e = it->second;
    if (!(e.version == v)) {
      // A gzip pointer equal to raw is counted once: 1000 raw bytes with 300 packed hold 1300,
      // with packed == raw 1000. Insertion counts the same way, so the total stays exact.
      cache_bytes_ -= e.raw->size() + (e.gzip && e.gzip != e.raw ? e.gzip->size() : 0);
      cache_.erase(it);
    } else {
      // The same version is stored already, perhaps by a request that took no gzip; just a missing
      // gzip body is added.
      if (gzip && !e.gzip && cache_bytes_ + gzip->size() <= kCacheBytes) {
        cache_bytes_ += gzip != e.raw ? gzip->size() : 0;
        e.gzip = std::move(gzip);
      }
      return;
    }
  }
  std::size_t bytes = raw->size() + (gzip && gzip != raw ? gzip->size() : 0);
  // Nothing is evicted to make room: a file that does not fit goes unstored, and the caller still
  // replies from its own pointers.
  if (cache_bytes_ + bytes > kCacheBytes) return;
  cache_bytes_ += bytes;
  cache_[path] = Entry{v, std::move(raw), std::move(gzip)};
}

HttpReply StaticFolder::handle(const Request& request) const {
  if (request.method != "GET" && request.method != "HEAD") {
    HttpReply r = plain_error(405, "static files answer GET and HEAD");
    r.headers.emplace_back("Allow", "GET, HEAD");
    return r;
  }
  std::string_view target = request.path;
  // The query is cut before decoding, so an escaped "%3F" remains part of the file name.
  target = target.substr(0, target.find('?'));
  std::string path;
  for (std::size_t i = 0; i < target.size(); ++i) {
    char c = target[i];
    if (c == '%') {
      // Both digits must be present, so a trailing "%4" is malformed. "%2e" gives 2 * 16 + 14 =
      // 46, a dot; decoding runs once and before the segment checks, which therefore see escaped
      // dots and slashes as real ones.
      int high = i + 2 < target.size() ? hex_digit(target[i + 1]) : -1;
      int low = high >= 0 ? hex_digit(target[i + 2]) : -1;
      if (low < 0) return plain_error(400, "a malformed %-escape in the path");
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    // Unsigned, or bytes from 0x80 up (UTF-8 names) could compare as negative and be taken for
    // control bytes.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '\\') return plain_error(400, "the path holds a control byte or a backslash");
    path += c;
  }
  if (path.empty() || path.front() != '/') return plain_error(400, "the path must start with /");
  // Segment by segment: no way up, nothing hidden, no empty segment.
  std::string relative;
  std::string_view rest = std::string_view(path).substr(1);
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    if (segment == "." || segment == "..") return plain_error(400, "the path may not hold . or .. segments");
    if (segment.empty() || segment.front() == '.') return plain_error(404, "no such file");
    relative += '/';
    relative += segment;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
    // The trailing slash is kept, so "/a.txt/" fails to open when a.txt is a file.
    if (rest.empty()) relative += '/';
  }
  std::string full = root_ + (relative.empty() ? "/" : relative);

  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the regular-file check below
  // then turns it away.
  int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat s {};
  if (fd >= 0 && ::fstat(fd, &s) == 0 && S_ISDIR(s.st_mode)) {
    ::close(fd);
    full += full.back() == '/' ? "index.html" : "/index.html";
    fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A zeroed mode fails the regular-file check, so a failed fstat ends as 404.
    if (fd >= 0 && ::fstat(fd, &s) != 0) s = {};
  }
  if (fd < 0) return plain_error(404, "no such file");
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (!S_ISREG(s.st_mode)) return plain_error(404, "no such file");
  // The file as opened, links followed, must lie inside the folder.
  char link[64], real[PATH_MAX];
  // Asks the kernel where the open descriptor lies; resolving the name again could find a
  // different file.
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = ::readlink(link, real, sizeof real - 1);
  if (n <= 0) return plain_error(404, "no such file");
  std::string real_path(real, static_cast<std::size_t>(n));
  // The added slash matters: with root "/srv/web", "/srv/web2/x" must not pass.
  if (real_path.rfind(root_ + "/", 0) != 0) return plain_error(404, "no such file");
  if (static_cast<unsigned long long>(s.st_size) > kMaxFileBytes) return plain_error(500, "the file is too large");

  const Type* type = type_of(real_path);
  bool gzip = type && type->compressible && accepts_gzip(request);
  Version v{static_cast<unsigned long long>(s.st_dev), static_cast<unsigned long long>(s.st_ino),
            static_cast<unsigned long long>(s.st_size),
            static_cast<long long>(s.st_mtim.tv_sec) * 1'000'000'000LL + s.st_mtim.tv_nsec};
  // Keyed by real path, so links to one file share an entry; raw may come back without packed.
  auto [raw, packed] = cached(real_path, v);
  bool fresh = false;
  if (!raw) {
    std::string bytes(static_cast<std::size_t>(s.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      // Zero means the file shrank since fstat; failing here avoids a body padded with zero bytes.
      if (got <= 0) return plain_error(500, "the file could not be read");
      done += static_cast<std::size_t>(got);
    }
    raw = std::make_shared<const std::string>(std::move(bytes));
    fresh = true;
  }
  if (gzip && !packed) {
    packed = gzip_of(*raw);
    // Storing raw as packed records that compression failed or gained nothing, so later requests
    // for a cached file skip the attempt.
    if (!packed || packed->size() >= raw->size()) packed = raw;
    fresh = true;
  }
  if (fresh) remember(real_path, v, raw, packed);
  bool compressed = gzip && packed != raw;

  char tag[96];
  // The suffix separates the two encodings, whose bytes differ. At most 48 hex digits, two dashes,
  // two quotes, "-gz" and the terminator make 56 bytes.
  std::snprintf(tag, sizeof tag, "\"%llx-%llx-%llx%s\"", v.inode, v.size,
                static_cast<unsigned long long>(v.modified_ns), compressed ? "-gz" : "");
  HttpReply r;
  r.content_type = type ? type->type : "application/octet-stream";
  r.headers = {{"ETag", tag}, {"Cache-Control", "no-cache"}, {"X-Content-Type-Options", "nosniff"}};
  if (type && type->compressible) r.headers.emplace_back("Vary", "Accept-Encoding");
  if (const std::string* match = header(request, "if-none-match")) {
    // A substring search also handles lists and W/ prefixes; the quotes inside the tag keep a
    // plain tag from matching its "-gz" form.
    if (match->find(tag) != std::string::npos || trim(*match) == "*") {
      r.status = 304;
      return r;
    }
  }
  if (compressed) r.headers.emplace_back("Content-Encoding", "gzip");
  std::shared_ptr<const std::string> body = compressed ? packed : raw;
  r.body = std::move(body);
  return r;
}

}  // namespace flick::services
