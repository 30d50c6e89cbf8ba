// The Redis store of a build that has no Redis client (the WebAssembly game, whose embedded
// service keeps its boards in SQLite): an address asking for one is refused.
#include "services/storage.h"

namespace flick::services {

std::unique_ptr<Storage> open_redis_storage(const std::string& host, int port, const std::string&) {
  throw StorageError("storage \"redis://" + host + ":" + std::to_string(port) +
                     "\": this build has no Redis client; use sqlite:PATH");
}

}  // namespace flick::services
