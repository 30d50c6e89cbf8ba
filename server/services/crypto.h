// crypto.h — the few cryptographic helpers the service needs, on nettle and the kernel's random source.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace flick::services {

// SHA-256 of the bytes as 64 lowercase hex digits.
std::string sha256_hex(std::string_view bytes);
// SHA-1 of the bytes as 40 lowercase hex digits: only for naming a Redis script (EVALSHA), never for secrets.
std::string sha1_hex(std::string_view bytes);
// `count` bytes from the kernel's random source (getrandom) as 2 × count lowercase hex digits; throws when it fails.
std::string random_hex(std::size_t count);
// Compares in a time that does not depend on where the texts differ.
bool same_text(std::string_view a, std::string_view b);

}  // namespace flick::services
