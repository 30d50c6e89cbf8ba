// crypto.h — the digests, ciphers and encodings the game's stored records use: MD5, two-key
// Triple DES in ECB mode with PKCS#7 padding and Base64; HMAC-SHA256 for identifiers derived from
// the machine's; and random bytes from the system.
//
// Bytes travel in std::string. Operations that can fail return nullopt and, when `error` is
// given, set it to a short reason ("not Base64", "bad padding", ...). One backend implements
// these functions (the nettle one); they are bound at link time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace flick::crypto {

using Md5Digest = std::array<std::uint8_t, 16>;
using Sha256Digest = std::array<std::uint8_t, 32>;

// The MD5 digest (RFC 1321) of `bytes`.
Md5Digest md5(std::string_view bytes);

// HMAC (RFC 2104) with SHA-256 of `bytes` under `key`.
Sha256Digest hmac_sha256(std::string_view key, std::string_view bytes);

// Fills `out` with `count` bytes from the system's random source (getrandom); false when it
// cannot give them.
bool random_bytes(void* out, std::size_t count);

// Triple DES with a 16-byte key as a two-key bundle (K1 = bytes 0-7, K2 = bytes 8-15, K3 = K1),
// ECB mode, PKCS#7 padding to the 8-byte block (always 1 to 8 bytes of padding).
std::optional<std::string> triple_des_ecb_encrypt(const Md5Digest& key, std::string_view plain,
                                                  std::string* error = nullptr);
// Fails when the length is not a whole number of blocks or the padding found is not PKCS#7
// (a different key, or altered bytes).
std::optional<std::string> triple_des_ecb_decrypt(const Md5Digest& key, std::string_view cipher,
                                                  std::string* error = nullptr);

// Base64 (RFC 4648 standard alphabet, "=" padding, no line breaks).
std::string base64_encode(std::string_view bytes);
// Accepts whole groups of four characters of the standard alphabet, with "=" padding only at
// the end; anything else (white space, line breaks, other alphabets) is not Base64.
std::optional<std::string> base64_decode(std::string_view text, std::string* error = nullptr);

}  // namespace flick::crypto
