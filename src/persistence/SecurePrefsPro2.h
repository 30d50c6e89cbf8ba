// SecurePrefsPro2.h — keeps whole records in the preference store in a form that cannot be read
// there in plain.
//
// A record is written as compact JSON text, enciphered with two-key Triple DES (ECB, PKCS#7)
// under the MD5 digest of a key string, and stored Base64-encoded as one string entry. The
// entry's name is the record name's MD5 digest decoded as UTF-8 text with replacement (so it
// may hold NUL, control characters and U+FFFD); it lies in the store as that text's UTF-8 bytes.
// Every operation is class-level; the only state is the cipher key, set by Init. Operations
// work on the current engine's preference store and throw SecurePrefsError when they fail,
// leaving the store as it was. Nothing asks the store to commit: each of its writes is already
// on the device when it returns.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/json_record.h"
#include "platform/runtime/prefs.h"
#include "platform/store/crypto.h"

namespace flick {

class SecurePrefsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SecurePrefsPro2 {
 public:
  // The cipher key: MD5 of the key string's UTF-8 bytes; absent until Init.
  static inline std::optional<crypto::Md5Digest> secret;

  static void Init(std::string_view secretKey);

  // Stores the record under the entry name of `key`, replacing any earlier entry.
  template <JsonRecord T>
  static void SetClass(std::string_view key, const T& value) {
    const std::string entry = encipher(write_record_json(value));
    store().set_string(entry_name(key), entry);
  }

  // A new record read from the entry under the entry name of `key`. Throws when the entry is not
  // Base64, its padding is not PKCS#7 after deciphering (another key string, or altered data), or
  // its text is not JSON that fits T; an absent entry reads as the empty text, which fails too.
  template <JsonRecord T>
  static T GetClass(std::string_view key) {
    const std::string json = decipher(store().get_string(entry_name(key)));
    std::string error;
    auto record = read_record_json<T>(json, &error);
    if (!record) throw SecurePrefsError("the record \"" + std::string(key) + "\" does not fit: " + error);
    return std::move(*record);
  }

  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  // Removes every entry of the preference store, the plain ones included.
  static void DeleteAll();

  // ---- the pieces, also for tools that read a store file of their own ----
  // The entry name of a record name as UTF-16 code units.
  static std::u16string entry_name_units(std::string_view key);
  // The entry name as the store's key bytes (its UTF-8 form).
  static std::string entry_name(std::string_view key);
  // The entry value of a JSON text under `secret`; throws while `secret` is absent.
  static std::string encipher(std::string_view json);
  // The JSON text of an entry value under `secret` (invalid UTF-8 replaced as the entry name's
  // decoding does); throws while `secret` is absent, or when the value is not Base64 or the
  // padding is wrong.
  static std::string decipher(std::string_view value);

 private:
  static PrefStore& store();
};

}  // namespace flick
