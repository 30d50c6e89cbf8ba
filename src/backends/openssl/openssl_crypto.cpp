// openssl_crypto.cpp — the game's digests, ciphers and encodings from OpenSSL 3's libcrypto.
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/crypto.h"

namespace flick::crypto {

namespace {

struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

std::optional<std::string> failed(std::string* error, const char* reason) {
  ERR_clear_error();
  if (error) *error = reason;
  return std::nullopt;
}

const unsigned char* as_bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

constexpr std::size_t kBlock = 8;
// One call of the OpenSSL update functions takes an int length; records are far smaller.
constexpr std::size_t kLargestInput = 1u << 30;

// Runs the two-key Triple DES (DES-EDE, which is DES-EDE3 with K3 = K1) in ECB mode.
std::optional<std::string> run_cipher(const Md5Digest& key, std::string_view in, bool encrypt, std::string* error) {
  if (in.size() > kLargestInput) return failed(error, "too long");
  if (!encrypt && (in.empty() || in.size() % kBlock != 0)) {
    return failed(error, "not a whole number of cipher blocks");
  }
  CipherContext ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return failed(error, "out of memory");
  if (EVP_CipherInit_ex(ctx.get(), EVP_des_ede_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1) {
    return failed(error, "the cipher is not available");
  }
  EVP_CIPHER_CTX_set_padding(ctx.get(), 1);  // PKCS#7
  std::string out(in.size() + kBlock, '\0');
  int written = 0;
  auto* dest = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), dest, &written, as_bytes(in), static_cast<int>(in.size())) != 1) {
    return failed(error, "cipher failure");
  }
  int last = 0;
  if (EVP_CipherFinal_ex(ctx.get(), dest + written, &last) != 1) {
    return failed(error, encrypt ? "cipher failure" : "bad padding (a different key, or altered data)");
  }
  out.resize(static_cast<std::size_t>(written + last));
  return out;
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
  Md5Digest digest{};
  unsigned int size = 0;
  // MD5 is in OpenSSL 3's default provider; a failure here means a broken installation.
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr) != 1 || size != digest.size()) {
    ERR_clear_error();
    throw std::runtime_error("MD5 is not available from libcrypto");
  }
  return digest;
}

std::optional<std::string> triple_des_ecb_encrypt(const Md5Digest& key, std::string_view plain, std::string* error) {
  return run_cipher(key, plain, true, error);
}

std::optional<std::string> triple_des_ecb_decrypt(const Md5Digest& key, std::string_view cipher, std::string* error) {
  return run_cipher(key, cipher, false, error);
}

std::string base64_encode(std::string_view bytes) {
  if (bytes.empty()) return {};
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');  // + the terminating NUL OpenSSL writes
  std::size_t at = 0, written = 0;
  // EVP_EncodeBlock takes an int length; encode in slices of whole groups.
  constexpr std::size_t kSlice = 3u << 20;
  while (at < bytes.size()) {
    const std::size_t n = std::min(kSlice, bytes.size() - at);
    written += static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()) + written,
                                                        as_bytes(bytes.substr(at, n)), static_cast<int>(n)));
    at += n;
  }
  out.resize(written);
  return out;
}

std::optional<std::string> base64_decode(std::string_view text, std::string* error) {
  // EVP_DecodeBlock skips leading and trailing white space and does not say how much of the last
  // group was padding; check the form here first so that only canonical text gets through.
  if (text.size() % 4 != 0) return failed(error, "not Base64 (its length is not a multiple of four)");
  if (text.size() > kLargestInput) return failed(error, "too long");
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    if (base64_value(text[i]) < 0) return failed(error, "not Base64 (a character outside the alphabet)");
  }
  if (text.empty()) return std::string();
  std::string out(text.size() / 4 * 3 + 1, '\0');
  const int n =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), as_bytes(text), static_cast<int>(text.size()));
  if (n < 0) return failed(error, "not Base64");
  out.resize(static_cast<std::size_t>(n) - padding);  // EVP_DecodeBlock counts the padding bytes too
  return out;
}

}  // namespace flick::crypto
