// nettle_crypto.cpp — the game's digests, ciphers and encodings from nettle; random bytes from
// the kernel (getrandom, through getentropy).
#include <nettle/base64.h>
#include <nettle/des.h>
#include <nettle/hmac.h>
#include <nettle/md5.h>
#include <nettle/sha2.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstring>

#include "platform/store/crypto.h"

namespace flick::crypto {

namespace {

std::optional<std::string> failed(std::string* error, const char* reason) {
  if (error) *error = reason;
  return std::nullopt;
}

const std::uint8_t* as_bytes(std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }
std::uint8_t* as_bytes(std::string& s) { return reinterpret_cast<std::uint8_t*>(s.data()); }

constexpr std::size_t kBlock = DES3_BLOCK_SIZE;

// The two-key bundle as nettle's three-key Triple DES: K1, K2, then K1 again. The key's parity
// bits are ignored and weak keys are used as they are, as every Triple DES implementation of the
// record does.
des3_ctx bundle_key(const Md5Digest& key) {
  std::uint8_t three[DES3_KEY_SIZE];
  std::memcpy(three, key.data(), 16);
  std::memcpy(three + 16, key.data(), 8);
  des3_ctx ctx;
  des3_set_key(&ctx, three);
  return ctx;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

Md5Digest md5(std::string_view bytes) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, bytes.size(), as_bytes(bytes));
  Md5Digest digest{};
  md5_digest(&ctx, digest.size(), digest.data());
  return digest;
}

Sha256Digest hmac_sha256(std::string_view key, std::string_view bytes) {
  hmac_sha256_ctx ctx;
  hmac_sha256_set_key(&ctx, key.size(), as_bytes(key));
  hmac_sha256_update(&ctx, bytes.size(), as_bytes(bytes));
  Sha256Digest digest{};
  hmac_sha256_digest(&ctx, digest.size(), digest.data());
  return digest;
}

bool random_bytes(void* out, std::size_t count) {
  // getentropy is the kernel's getrandom (glibc), or the host's secure random source (Emscripten);
  // it gives at most 256 bytes a call.
  auto* at = static_cast<std::uint8_t*>(out);
  while (count > 0) {
    const std::size_t n = count < 256 ? count : 256;
    if (::getentropy(at, n) != 0) return false;
    at += n;
    count -= n;
  }
  return true;
}

std::optional<std::string> triple_des_ecb_encrypt(const Md5Digest& key, std::string_view plain, std::string* error) {
  (void)error;                                                 // enciphering cannot fail
  const std::size_t padding = kBlock - plain.size() % kBlock;  // PKCS#7: 1 to 8 bytes
  std::string block(plain);
  block.append(padding, static_cast<char>(padding));
  const des3_ctx ctx = bundle_key(key);
  std::string out(block.size(), '\0');
  des3_encrypt(&ctx, block.size(), as_bytes(out), as_bytes(block));
  return out;
}

std::optional<std::string> triple_des_ecb_decrypt(const Md5Digest& key, std::string_view cipher, std::string* error) {
  if (cipher.empty() || cipher.size() % kBlock != 0) return failed(error, "not a whole number of cipher blocks");
  const des3_ctx ctx = bundle_key(key);
  std::string out(cipher.size(), '\0');
  des3_decrypt(&ctx, cipher.size(), as_bytes(out), as_bytes(cipher));
  const auto padding = static_cast<unsigned char>(out.back());
  bool padded = padding >= 1 && padding <= kBlock;
  for (std::size_t i = 0; padded && i < padding; ++i) {
    padded = static_cast<unsigned char>(out[out.size() - 1 - i]) == padding;
  }
  if (!padded) return failed(error, "bad padding (a different key, or altered data)");
  out.resize(out.size() - padding);
  return out;
}

std::string base64_encode(std::string_view bytes) {
  std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
  base64_encode_raw(out.data(), bytes.size(), as_bytes(bytes));
  return out;
}

std::optional<std::string> base64_decode(std::string_view text, std::string* error) {
  // nettle's decoder skips white space; check the form here first so that only canonical text
  // gets through.
  if (text.size() % 4 != 0) return failed(error, "not Base64 (its length is not a multiple of four)");
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    if (base64_value(text[i]) < 0) return failed(error, "not Base64 (a character outside the alphabet)");
  }
  if (text.empty()) return std::string();
  base64_decode_ctx ctx;
  base64_decode_init(&ctx);
  std::string out(BASE64_DECODE_LENGTH(text.size()), '\0');
  std::size_t written = out.size();
  if (!base64_decode_update(&ctx, &written, as_bytes(out), text.size(), text.data()) || !base64_decode_final(&ctx)) {
    return failed(error, "not Base64");
  }
  out.resize(written);
  return out;
}

}  // namespace flick::crypto
