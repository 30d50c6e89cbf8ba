// save_record_check.h — the save record's readers on arbitrary bytes, shared by the fuzz target and
// the test that replays its corpus. The same bytes go through each stage of reading a stored
// record, and each stage that accepts them must give them back:
//   - Base64: decoded bytes encode to a text that decodes to the same bytes;
//   - the cipher (under the shipped key string): deciphered bytes encipher to the same bytes;
//   - the record's JSON: a record read from the text writes a text that reads back to a record
//     that writes the same text;
//   - the whole entry (Base64, cipher, UTF-8, JSON): a record read from an entry, stored again,
//     reads back the same.
// A stage that refuses the bytes says why.
#pragma once

#include <string>
#include <string_view>

namespace flick::fuzz {

// "" when every property holds, otherwise what broke.
std::string check_save_record_bytes(std::string_view bytes);

}  // namespace flick::fuzz
