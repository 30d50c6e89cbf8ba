/*
 * Turns record names into hashed entry names and JSON texts into enciphered Base64 values, and
 * back, for the SetClass and GetClass templates. Init has to run before either of those, because
 * both cipher directions read `secret`; the name functions and the deletions do not use it.
 */
#include "persistence/SecurePrefsPro2.h"

#include "platform/core/text_utf.h"
#include "platform/runtime/engine.h"

namespace flick {

void SecurePrefsPro2::Init(std::string_view secretKey) { secret = crypto::md5(secretKey); }

bool SecurePrefsPro2::HasKey(std::string_view key) { return store().has_key(entry_name(key)); }

void SecurePrefsPro2::DeleteKey(std::string_view key) { store().delete_key(entry_name(key)); }

void SecurePrefsPro2::DeleteAll() { store().delete_all(); }

std::u16string SecurePrefsPro2::entry_name_units(std::string_view key) {
  const crypto::Md5Digest digest = crypto::md5(key);
  // The 16 digest bytes are taken as if they were UTF-8, so invalid sequences turn into
  // replacement characters and the digest cannot be recovered from the name. Entries already
  // stored are found only while this step gives the same result.
  return utf8_to_utf16(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::string SecurePrefsPro2::entry_name(std::string_view key) { return utf16_to_utf8(entry_name_units(key)); }

std::string SecurePrefsPro2::encipher(std::string_view json) {
  if (!secret) throw SecurePrefsError("the store's key is not set (Init has not run)");
  std::string error;
  auto cipher = crypto::triple_des_ecb_encrypt(*secret, json, &error);
  if (!cipher) throw SecurePrefsError("cannot encipher the record: " + error);
  return crypto::base64_encode(*cipher);
}

std::string SecurePrefsPro2::decipher(std::string_view value) {
  if (!secret) throw SecurePrefsError("the store's key is not set (Init has not run)");
  std::string error;
  auto cipher = crypto::base64_decode(value, &error);
  if (!cipher) throw SecurePrefsError("the stored text is " + error);
  auto plain = crypto::triple_des_ecb_decrypt(*secret, *cipher, &error);
  if (!plain) throw SecurePrefsError("the stored text cannot be deciphered: " + error);
  // Going through UTF-16 and back replaces invalid UTF-8, so the JSON reader gets well-formed
  // text.
  return utf16_to_utf8(utf8_to_utf16(*plain));
}

PrefStore& SecurePrefsPro2::store() {
  Engine* engine = Engine::current();
  if (engine == nullptr) throw SecurePrefsError("no preference store: the game is not running");
  // The save path keeps its own rule for a failing store (saves refused, the record kept), so it
  // sees the store's failures.
  return engine->prefs().raising();
}

}  // namespace flick
