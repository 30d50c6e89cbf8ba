/*
 * Runs one byte string through four independent checks, each answering "" or a message, and
 * returns the first message in their order. Input that a reader refuses ends its check early;
 * accepted input goes on to a round trip. The cipher key is shared state in SecurePrefsPro2 and
 * has to be set before the checks run.
 */
#include "save_record_check.h"

#include "persistence/GameData.h"
#include "persistence/SecurePrefsPro2.h"
#include "platform/core/json_record.h"
#include "platform/store/crypto.h"

namespace flick::fuzz {

namespace {

// Compares decoded bytes, not texts, so the encoder need not reproduce the input's spelling.
std::string check_base64(std::string_view bytes) {
  std::string error;
  auto decoded = crypto::base64_decode(bytes, &error);
  if (!decoded) return error.empty() ? "Base64: a refusal without a reason" : "";
  auto again = crypto::base64_decode(crypto::base64_encode(*decoded), &error);
  if (!again || *again != *decoded) return "Base64: the decoded bytes do not come back";
  // Four characters carry at most three bytes: 8 characters allow 6, and so do 10, since the
  // division drops a partial group.
  if (decoded->size() > bytes.size() / 4 * 3) return "Base64: more bytes than the text can hold";
  return {};
}

// Stricter than the Base64 check: the result must equal the input itself.
std::string check_cipher(std::string_view bytes, const crypto::Md5Digest& key) {
  std::string error;
  auto plain = crypto::triple_des_ecb_decrypt(key, bytes, &error);
  if (!plain) return error.empty() ? "cipher: a refusal without a reason" : "";
  auto cipher = crypto::triple_des_ecb_encrypt(key, *plain, &error);
  if (!cipher || *cipher != bytes) return "cipher: the deciphered bytes do not encipher to the same bytes";
  return {};
}

// The first write settles spacing and layout, so the two written texts are compared and never the
// input.
std::string check_json(std::string_view text) {
  std::string error;
  auto record = read_record_json<GameData>(text, &error);
  if (!record) return error.empty() ? "JSON: a refusal without a reason" : "";
  const std::string written = write_record_json(*record);
  auto again = read_record_json<GameData>(written, &error);
  if (!again) return "JSON: the record written back does not read: " + error;
  if (write_record_json(*again) != written) return "JSON: the record written back reads differently";
  return {};
}

std::string check_entry(std::string_view bytes) {
  std::string json;
  try {
    json = SecurePrefsPro2::decipher(bytes);
  } catch (const SecurePrefsError& e) {
    return std::string(e.what()).empty() ? "entry: a refusal without a reason" : "";
  }
  std::string error;
  auto record = read_record_json<GameData>(json, &error);
  // Deciphered text that is no record passes here; check_json looks at the reasons for JSON
  // refusals.
  if (!record) return {};
  const std::string written = write_record_json(*record);
  auto stored = read_record_json<GameData>(SecurePrefsPro2::decipher(SecurePrefsPro2::encipher(written)), &error);
  if (!stored || write_record_json(*stored) != written) return "entry: a record stored again reads differently";
  return {};
}

}  // namespace

std::string check_save_record_bytes(std::string_view bytes) {
  // Must come before the list below, which dereferences the secret. Later calls keep the key
  // already set.
  if (!SecurePrefsPro2::secret) SecurePrefsPro2::Init("ZQ8P");
  // The braced list runs all four checks, left to right, before the loop looks at the first
  // result.
  for (std::string problem :
       {check_base64(bytes), check_cipher(bytes, *SecurePrefsPro2::secret), check_json(bytes), check_entry(bytes)})
    if (!problem.empty()) return problem;
  return {};
}

}  // namespace flick::fuzz
