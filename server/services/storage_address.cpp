#include "services/storage_address.h"

#include <charconv>

#include "services/redis_storage.h"
#include "services/sqlite_storage.h"

namespace flick::services {

std::unique_ptr<Storage> open_storage(const std::string& address, const StorageOptions& options) {
  const std::string_view sqlite = "sqlite:";
  const std::string redis = "redis://";
  if (address.rfind(sqlite, 0) == 0) return open_sqlite_storage(address);
  if (address.rfind(redis, 0) == 0) {
    std::string rest = address.substr(redis.size());
    std::string prefix = "flick:";
    // The prefix comes off before the port is looked for, so it may hold colons: "h:6379/a:b"
    // gives prefix "a:b" and rest "h:6379".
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
    // from_chars stops at the first character that is not a digit, so "6379x" is caught by end !=
    // last; an empty or overflowing port sets ec.
    auto [end, ec] = std::from_chars(first, last, port);
    if (ec != std::errc() || end != last || port < 1 || port > 65535)
      throw StorageError("storage \"" + address + "\": the port must be 1 … 65535");
    auto redis = std::make_unique<RedisStorage>(rest.substr(0, colon), port, prefix, options.log);
    if (!options.allow_volatile_redis) {
      std::string appendonly;
      try {
        appendonly = redis->config_value("appendonly");
      } catch (const StorageError& e) {
        // A failed query is refused like a "no", because durability is then unknown.
        throw StorageError("storage \"" + address + "\": cannot tell whether Redis keeps an append-only file (" +
                           e.what() + "); pass --allow-volatile-redis if it does");
      }
      if (appendonly != "yes")
        throw StorageError("storage \"" + address + "\": Redis keeps no append-only file (appendonly " + appendonly +
                           "), so a restart of it would lose acknowledged scores and sign-ins; start it with "
                           "server/redis.conf (appendonly yes, appendfsync everysec) or pass --allow-volatile-redis");
    }
    return redis;
  }
  throw StorageError("storage \"" + address + "\": expected sqlite:PATH, sqlite::memory: or redis://HOST:PORT");
}

}  // namespace flick::services
