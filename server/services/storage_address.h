// storage_address.h — opening the server's store, of either engine, from its address.
//
// Only the server links this (it brings in the Redis client); the game's in-process service opens its SQLite file
// with open_sqlite_storage (sqlite_storage.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "services/storage.h"

namespace flick::services {

struct StorageOptions {
  // Accept a Redis that keeps no append-only file (CONFIG GET appendonly is not "yes"), whose restart loses
  // acknowledged scores and sign-ins. Without it such a Redis, or one that refuses CONFIG GET, is refused.
  bool allow_volatile_redis = false;
  // Receives the store's own lines (a Redis outage's start and end).
  std::function<void(const std::string&)> log;
};

// Opens a store from its address: "sqlite:PATH" (a file, created when missing), "sqlite::memory:" (nothing kept
// past the process) or "redis://HOST:PORT" (optionally followed by "/PREFIX", the prefix of every key; default
// "flick:"). Throws StorageError when the address is malformed or the store cannot be opened or is refused.
std::unique_ptr<Storage> open_storage(const std::string& address, const StorageOptions& options = {});

}  // namespace flick::services
