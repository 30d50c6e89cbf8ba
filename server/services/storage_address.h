// storage_address.h — opening the server's store, of either engine, from its address.
//
// Only the server links this (it brings in the Redis client); the game's in-process service opens its SQLite file
// with open_sqlite_storage (sqlite_storage.h).
#pragma once

#include <memory>
#include <string>

#include "services/storage.h"

namespace flick::services {

// Opens a store from its address: "sqlite:PATH" (a file, created when missing), "sqlite::memory:" (nothing kept
// past the process) or "redis://HOST:PORT" (optionally followed by "/PREFIX", the prefix of every key; default
// "flick:"). Throws StorageError when the address is malformed or the store cannot be opened.
std::unique_ptr<Storage> open_storage(const std::string& address);

}  // namespace flick::services
