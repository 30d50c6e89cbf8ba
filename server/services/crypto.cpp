/*
 * Wraps nettle's hashes and the kernel's random source as functions that return lowercase hex,
 * plus an equality test for secrets.
 */
#include "services/crypto.h"

#include <nettle/memops.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>
#include <sys/random.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace flick::services {

namespace {

std::string hex(const unsigned char* bytes, std::size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out(2 * count, '0');
  for (std::size_t i = 0; i < count; ++i) {
    // The high half of the byte comes first, so 10 becomes "0a".
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  return out;
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  unsigned char digest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, sizeof digest, digest);
  return hex(digest, sizeof digest);
}

std::string sha1_hex(std::string_view bytes) {
  sha1_ctx ctx;
  sha1_init(&ctx);
  sha1_update(&ctx, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  unsigned char digest[SHA1_DIGEST_SIZE];
  sha1_digest(&ctx, sizeof digest, digest);
  return hex(digest, sizeof digest);
}

std::string random_hex(std::size_t count) {
  // getentropy is the kernel's getrandom, at most 256 bytes a call.
  std::vector<unsigned char> bytes(count);
  for (std::size_t filled = 0; filled < count;) {
    // getentropy refuses larger requests, so 600 bytes are filled as 256, 256 and 88.
    const std::size_t n = count - filled < 256 ? count - filled : 256;
    // Throwing keeps a buffer whose remainder is still zeros from passing as random.
    if (::getentropy(bytes.data() + filled, n) != 0) throw std::runtime_error("the random generator failed");
    filled += n;
  }
  return hex(bytes.data(), count);
}

bool same_text(std::string_view a, std::string_view b) {
  // Texts of different length are told apart at once; only the contents are compared in constant
  // time. Two empty texts are equal without calling nettle, as their data pointers may be null.
  return a.size() == b.size() && (a.empty() || nettle_memeql_sec(a.data(), b.data(), a.size()) == 1);
}

}  // namespace flick::services
