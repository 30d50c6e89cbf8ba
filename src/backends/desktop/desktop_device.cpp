// desktop_device.cpp — facts about the Linux desktop the game runs on.
#include "backends/desktop/desktop_device.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/store/crypto.h"
#include "platform/system/user_dirs.h"

namespace flick {
namespace {

namespace fs = std::filesystem;

// Keys the HMAC in derive_identifier(); another text here would give every machine a new
// identifier.
constexpr std::string_view kIdentifierKey = "flickgame.device-id.v1";
constexpr std::string_view kDeviceIdFile = "device-id";
constexpr std::size_t kIdHexDigits = 32;

std::string to_hex(const unsigned char* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    // High four bits first, so 0x3f becomes "3f".
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0x0f]);
  }
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast matters because tolower is undefined for negative values, which a plain char can
  // hold.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The id in a machine-id style file: its first line, trimmed, if that is 32 hex digits
// (lower-cased); empty otherwise ("uninitialized", an empty file, no file).
std::string read_id_file(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  const auto first = line.find_first_not_of(" \t\r");
  const auto last = line.find_last_not_of(" \t\r");
  // A blank line has no first character to keep; this must be tested before the substr below uses
  // the positions.
  if (first == std::string::npos) return {};
  std::string id = lower(std::string_view(line).substr(first, last - first + 1));
  // The length must match exactly, so a UUID written with dashes, 36 characters long, is refused.
  if (id.size() != kIdHexDigits) return {};
  for (char c : id) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
  }
  return id;
}

std::string random_id() {
  std::array<unsigned char, kIdHexDigits / 2> bytes{};
  if (!crypto::random_bytes(bytes.data(), bytes.size())) {
    std::random_device device;
    for (auto& b : bytes) b = static_cast<unsigned char>(device());
  }
  return to_hex(bytes.data(), bytes.size());
}

// Writes `contents` to a new file next to `target`, flushed to disk; returns its path or "".
fs::path write_temporary(const fs::path& target, const std::string& contents) {
  fs::path temp = target;
  // The process id keeps two processes from writing the same temporary file. Staying in the
  // target's folder keeps both names on one file system, which link and rename require.
  temp += ".tmp." + std::to_string(getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return {};
  // A short write counts as a failure. The calls below stand before "&& ok" so that the flush and
  // the close still run after an earlier failure.
  bool ok = ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(temp.c_str());
    return {};
  }
  return temp;
}

// The id kept in the game's data folder, made now if there is none yet. Two processes making it at
// once agree on one: the file is only ever linked into place, never overwritten, unless what is
// there is unreadable. If it cannot be kept, the id still serves this run.
std::string load_or_create_kept_id(const std::string& app_data_dir) {
  // With no folder to keep it in, the id differs from run to run.
  if (app_data_dir.empty()) return random_id();
  const fs::path path = fs::path(app_data_dir) / kDeviceIdFile;
  if (std::string kept = read_id_file(path); !kept.empty()) return kept;

  const std::string id = random_id();
  if (!make_private_dirs(app_data_dir, nullptr)) return id;
  const fs::path temp = write_temporary(path, id + "\n");
  if (temp.empty()) return id;

  // link fails when the target exists, where rename would replace it, so the first process to get
  // here wins. On success both names refer to one file, and the temporary name can go.
  if (::link(temp.c_str(), path.c_str()) == 0) {
    ::unlink(temp.c_str());
    return id;
  }
  if (errno == EEXIST) {
    if (std::string kept = read_id_file(path); !kept.empty()) {  // another process got there first
      ::unlink(temp.c_str());
      return kept;
    }
  }
  // A damaged file is in the way, or the file system has no hard links.
  if (::rename(temp.c_str(), path.c_str()) != 0) ::unlink(temp.c_str());
  return id;
}

std::string derive_identifier(std::string_view machine_id) {
  const crypto::Sha256Digest digest = crypto::hmac_sha256(kIdentifierKey, machine_id);
  return to_hex(digest.data(), kIdHexDigits / 2);
}

struct LanguageName {
  std::string_view code;
  std::string_view name;
};

// ISO 639-1 codes, with the old in/iw/sh some systems still use, sorted by code.
constexpr LanguageName kLanguages[] = {
    {"af", "Afrikaans"},     {"ar", "Arabic"},        {"be", "Belarusian"},    {"bg", "Bulgarian"},
    {"bs", "SerboCroatian"}, {"ca", "Catalan"},       {"cs", "Czech"},         {"da", "Danish"},
    {"de", "German"},        {"el", "Greek"},         {"en", "English"},       {"es", "Spanish"},
    {"et", "Estonian"},      {"eu", "Basque"},        {"fi", "Finnish"},       {"fo", "Faroese"},
    {"fr", "French"},        {"he", "Hebrew"},        {"hi", "Hindi"},         {"hr", "SerboCroatian"},
    {"hu", "Hungarian"},     {"id", "Indonesian"},    {"in", "Indonesian"},    {"is", "Icelandic"},
    {"it", "Italian"},       {"iw", "Hebrew"},        {"ja", "Japanese"},      {"ko", "Korean"},
    {"lt", "Lithuanian"},    {"lv", "Latvian"},       {"nb", "Norwegian"},     {"nl", "Dutch"},
    {"nn", "Norwegian"},     {"no", "Norwegian"},     {"pl", "Polish"},        {"pt", "Portuguese"},
    {"ro", "Romanian"},      {"ru", "Russian"},       {"sh", "SerboCroatian"}, {"sk", "Slovak"},
    {"sl", "Slovenian"},     {"sr", "SerboCroatian"}, {"sv", "Swedish"},       {"th", "Thai"},
    {"tr", "Turkish"},       {"uk", "Ukrainian"},     {"vi", "Vietnamese"},
};

// Expects lower-cased subtags and lets the first telling one decide: "zh-Hant-CN" is traditional
// because "hant" comes before "cn". A bare "zh" gives "Chinese".
std::string chinese_name(const std::vector<std::string>& subtags) {
  for (const auto& tag : subtags) {
    if (tag == "hans" || tag == "cn" || tag == "sg") return "ChineseSimplified";
    if (tag == "hant" || tag == "tw" || tag == "hk" || tag == "mo") return "ChineseTraditional";
  }
  return "Chinese";
}

}  // namespace

std::string default_app_data_dir() { return user_data_dir(); }

std::string language_name_for_locale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]: only the first two say anything of the language.
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return "English";

  std::vector<std::string> parts;
  std::size_t start = 0;
  // For "zh_TW" the first pass takes "zh" and sets start to 3, the second takes "tw" and sets it
  // to 6, past the length of 5, which ends the loop. At least one part is always pushed, so
  // parts.front() below is valid.
  while (start <= locale.size()) {
    const std::size_t end = std::min(locale.find_first_of("_-", start), locale.size());
    parts.push_back(lower(locale.substr(start, end - start)));
    start = end + 1;
  }
  const std::string& language = parts.front();
  if (language == "zh") return chinese_name(parts);
  for (const auto& entry : kLanguages) {
    if (entry.code == language) return std::string(entry.name);
  }
  return "Unknown";
}

std::string DesktopDevice::unique_identifier() const {
  // The files are read on the first call only, and concurrent callers wait for that one result. If
  // the derivation throws, the flag stays unset and the next call tries again.
  std::call_once(identifier_once_, [this] {
    std::string id;
    for (const auto& file : sources_.machine_id_files) {
      id = read_id_file(file);
      if (!id.empty()) break;
    }
    // A kept id goes through the same derivation as a machine id, so the contents of the file are
    // not what callers see.
    if (id.empty()) id = load_or_create_kept_id(sources_.app_data_dir);
    identifier_ = derive_identifier(id);
  });
  return identifier_;
}

std::string DesktopDevice::operating_system() const {
  utsname names{};
  // uname fills the three fields only on success; any failure gives the one word "Unknown".
  if (uname(&names) != 0) return "Unknown";
  return std::string(names.sysname) + " " + names.release + " " + names.version;
}

namespace {

// LC_ALL, LC_MESSAGES and LANG, those that are set, in that order.
std::vector<std::string> locale_variables() {
  std::vector<std::string> set;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(variable)) set.emplace_back(value);
  return set;
}

}  // namespace

std::string language_of_locales(const std::vector<std::string>& locales) {
  for (const std::string& locale : locales)
    if (!locale.empty()) return language_name_for_locale(locale);
  return "English";
}

std::optional<std::string> territory_of_locales(const std::vector<std::string>& locales) {
  for (const std::string& locale : locales)
    if (auto code = territory_for_locale(locale)) return code;
  return std::nullopt;
}

std::string DesktopDevice::system_language() const { return language_of_locales(locale_variables()); }

// Walks the parts after the language. In "zh-Hant-TW" the four letters "Hant" pass as a script and
// "TW" is returned; in "es_419" the digits end the search with nullopt.
std::optional<std::string> territory_for_locale(std::string_view locale) {
  // language[_territory][.codeset][@modifier], or a BCP 47 tag language[-Script][-REGION].
  locale = locale.substr(0, locale.find_first_of(".@"));
  std::size_t start = locale.find_first_of("_-");
  while (start != std::string_view::npos) {
    const std::size_t end = std::min(locale.find_first_of("_-", start + 1), locale.size());
    const std::string_view part = locale.substr(start + 1, end - start - 1);
    const bool letters =
        std::all_of(part.begin(), part.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
    if (letters && part.size() == 2) {
      std::string code(part);
      for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return code;
    }
    if (!(letters && part.size() == 4)) return std::nullopt;  // only a script may stand before the region
    // Moves to the separator before the next part, or ends the loop when this part was the last.
    start = end < locale.size() ? end : std::string_view::npos;
  }
  return std::nullopt;
}

std::optional<std::string> DesktopDevice::network_country() const { return std::nullopt; }

std::optional<std::string> DesktopDevice::locale_territory() const { return territory_of_locales(locale_variables()); }

}  // namespace flick
