#include "services/storage.h"

#include <charconv>

#include "services/sqlite_storage.h"

namespace flick::services {

std::unique_ptr<Storage> open_storage(const std::string& address) {
  const std::string sqlite = "sqlite:";
  const std::string redis = "redis://";
  if (address.rfind(sqlite, 0) == 0) {
    std::string path = address.substr(sqlite.size());
    if (path.empty()) throw StorageError("storage \"" + address + "\": the SQLite file is missing");
    return std::make_unique<SqliteStorage>(path);
  }
  if (address.rfind(redis, 0) == 0) {
    std::string rest = address.substr(redis.size());
    std::string prefix = "flick:";
    std::size_t slash = rest.find('/');
    if (slash != std::string::npos) {
      prefix = rest.substr(slash + 1);
      rest.resize(slash);
    }
    std::size_t colon = rest.rfind(':');
    int port = 0;
    if (colon == std::string::npos || colon == 0) throw StorageError("storage \"" + address + "\": expected HOST:PORT");
    const char* first = rest.data() + colon + 1;
    const char* last = rest.data() + rest.size();
    auto [end, ec] = std::from_chars(first, last, port);
    if (ec != std::errc() || end != last || port < 1 || port > 65535)
      throw StorageError("storage \"" + address + "\": the port must be 1 … 65535");
    return open_redis_storage(rest.substr(0, colon), port, prefix);
  }
  throw StorageError("storage \"" + address + "\": expected sqlite:PATH, sqlite::memory: or redis://HOST:PORT");
}

}  // namespace flick::services
