// json_record.h — plain records as compact JSON text, and back.
//
// A record type lists its public data members once, in declaration order:
//
//   struct Score {
//     std::int32_t best = 0;
//     std::optional<std::string> name;
//     static void describe(RecordFields<Score>& d) { d.member("best", &Score::best).member("name", &Score::name); }
//   };
//
// and that one list serves both directions.
//
// Writing gives the record's compact text: "{", the members in the listed order as
// "name":value separated by ",", "}"; no white space anywhere; every member is written whatever
// its value. 32-bit integers in decimal; single-precision floats with 7 significant digits, or 9
// when 7 do not read back as the same float, trailing zeros dropped, zero as 0, NaN and the
// infinities as null; true and false; strings in double quotes with \" \\ \b \t \n \f \r and
// every other character below U+0020 or above U+007E, and "<", as \uXXXX (upper-case hex) of
// its UTF-16 code units; arrays as [a,b]; an absent (empty optional) string, array or nested
// record as null. Stored records depend on this form byte for byte.
//
// Reading makes a new record with its default constructor, then assigns each listed member
// that the text has, by name, converting the JSON value to the member's type. Members the text
// lacks keep their constructed values, names the record does not list are skipped, and an
// array replaces the constructed array whole. A value that does not fit its member (a string
// for an integer, a fraction for an integer, an integer outside 32 bits, null for a member that
// cannot be absent) makes the read fail, naming the member.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace flick {

// ---- the writer's value forms (appending to `out`) ----
namespace json_text {
void write_int(std::string& out, std::int32_t value);
void write_float(std::string& out, float value);
void write_bool(std::string& out, bool value);
// `utf8` is decoded with the replacement rule of text_utf.h before it is escaped.
void write_string(std::string& out, std::string_view utf8);
void write_null(std::string& out);
}  // namespace json_text

// A read-only view of one value of a parsed JSON document; valid while the document lives.
class JsonIn {
 public:
  bool is_null() const;
  bool is_array() const;
  bool is_object() const;
  // Each getter converts when the value fits the type, else returns false and leaves `out`.
  bool get_bool(bool& out) const;
  bool get_int32(std::int32_t& out) const;
  // Any number; null reads as NaN (the writer writes NaN and the infinities as null).
  bool get_float(float& out) const;
  bool get_string(std::string& out) const;
  // The number of elements of an array (0 for any other value).
  std::size_t size() const;
  JsonIn at(std::size_t index) const;
  // The member named `name` of an object.
  std::optional<JsonIn> member(std::string_view name) const;
  // A short text of the value for error lines ("a string", "7", ...).
  std::string describe() const;

 private:
  friend class JsonDocument;
  explicit JsonIn(const void* node) : node_(node) {}
  const void* node_;
};

class JsonDocument {
 public:
  // Parses a whole JSON text; nullopt with the parser's reason when it is not JSON.
  static std::optional<JsonDocument> parse(std::string_view text, std::string* error);
  JsonDocument(JsonDocument&&) noexcept;
  JsonDocument& operator=(JsonDocument&&) noexcept;
  ~JsonDocument();
  JsonIn root() const;

 private:
  struct Impl;
  explicit JsonDocument(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

template <class R>
class RecordFields;

template <class R>
concept JsonRecord = std::is_default_constructible_v<R> && requires(RecordFields<R>& d) {
  R::describe(d);
};

namespace json_record_detail {
// Puts one step of a member path (".name" or "[i]") in front of a read error, so that the
// finished error reads "Inven[0].MON_ID: expected a 32-bit integer, got a string".
void prefix(std::string& error, std::string_view step);
void finish_path(std::string& error);
void expected(std::string& error, const char* what, const JsonIn& got);
}  // namespace json_record_detail

// How each member type is written and read.
template <class T, class Enable = void>
struct RecordCodec;

template <>
struct RecordCodec<std::int32_t> {
  static void write(const std::int32_t& v, std::string& out) { json_text::write_int(out, v); }
  static bool read(std::int32_t& v, const JsonIn& j, std::string& error) {
    if (j.get_int32(v)) return true;
    json_record_detail::expected(error, "a 32-bit integer", j);
    return false;
  }
};

template <>
struct RecordCodec<float> {
  static void write(const float& v, std::string& out) { json_text::write_float(out, v); }
  static bool read(float& v, const JsonIn& j, std::string& error) {
    if (j.get_float(v)) return true;
    json_record_detail::expected(error, "a number", j);
    return false;
  }
};

template <>
struct RecordCodec<bool> {
  static void write(const bool& v, std::string& out) { json_text::write_bool(out, v); }
  static bool read(bool& v, const JsonIn& j, std::string& error) {
    if (j.get_bool(v)) return true;
    json_record_detail::expected(error, "true or false", j);
    return false;
  }
};

template <>
struct RecordCodec<std::string> {
  static void write(const std::string& v, std::string& out) { json_text::write_string(out, v); }
  static bool read(std::string& v, const JsonIn& j, std::string& error) {
    if (j.get_string(v)) return true;
    json_record_detail::expected(error, "a string", j);
    return false;
  }
};

// Absent values are null both ways.
template <class T>
struct RecordCodec<std::optional<T>> {
  static void write(const std::optional<T>& v, std::string& out) {
    if (v)
      RecordCodec<T>::write(*v, out);
    else
      json_text::write_null(out);
  }
  static bool read(std::optional<T>& v, const JsonIn& j, std::string& error) {
    if (j.is_null()) {
      v.reset();
      return true;
    }
    T value{};
    if (!RecordCodec<T>::read(value, j, error)) return false;
    v = std::move(value);
    return true;
  }
};

template <class T>
struct RecordCodec<std::vector<T>> {
  static void write(const std::vector<T>& v, std::string& out) {
    out.push_back('[');
    bool first = true;
    for (const auto& element : v) {
      if (!first) out.push_back(',');
      first = false;
      RecordCodec<T>::write(static_cast<const T&>(element), out);
    }
    out.push_back(']');
  }
  static bool read(std::vector<T>& v, const JsonIn& j, std::string& error) {
    if (!j.is_array()) {
      json_record_detail::expected(error, "an array", j);
      return false;
    }
    std::vector<T> elements;
    elements.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      T element{};  // a nested record starts from its constructor's values
      if (!RecordCodec<T>::read(element, j.at(i), error)) {
        json_record_detail::prefix(error, "[" + std::to_string(i) + "]");
        return false;
      }
      elements.push_back(std::move(element));
    }
    v = std::move(elements);
    return true;
  }
};

// The list of a record type's members, made once from its describe().
template <class R>
class RecordFields {
 public:
  struct Member {
    std::string name;
    std::function<void(const R&, std::string&)> write;
    std::function<bool(R&, const JsonIn&, std::string&)> read;
  };

  template <class F>
  RecordFields& member(const char* name, F R::*field) {
    members_.push_back(Member{
        name, [field](const R& r, std::string& out) { RecordCodec<F>::write(r.*field, out); },
        [field](R& r, const JsonIn& j, std::string& error) { return RecordCodec<F>::read(r.*field, j, error); }});
    return *this;
  }
  const std::vector<Member>& members() const { return members_; }

  static const RecordFields& of() {
    static const RecordFields fields = [] {
      RecordFields f;
      R::describe(f);
      return f;
    }();
    return fields;
  }

 private:
  std::vector<Member> members_;
};

// A nested record: the same object form.
template <class R>
struct RecordCodec<R, std::enable_if_t<JsonRecord<R>>> {
  static void write(const R& r, std::string& out) {
    out.push_back('{');
    bool first = true;
    for (const auto& m : RecordFields<R>::of().members()) {
      if (!first) out.push_back(',');
      first = false;
      json_text::write_string(out, m.name);
      out.push_back(':');
      m.write(r, out);
    }
    out.push_back('}');
  }
  static bool read(R& r, const JsonIn& j, std::string& error) {
    if (!j.is_object()) {
      json_record_detail::expected(error, "an object", j);
      return false;
    }
    for (const auto& m : RecordFields<R>::of().members()) {
      auto value = j.member(m.name);
      if (!value) continue;  // keeps the constructed value
      if (!m.read(r, *value, error)) {
        json_record_detail::prefix(error, "." + m.name);
        return false;
      }
    }
    return true;
  }
};

// The compact JSON text of a record.
template <JsonRecord R>
std::string write_record_json(const R& record) {
  std::string out;
  RecordCodec<R>::write(record, out);
  return out;
}

// A new record read from JSON text; nullopt with the reason (naming the member) when the text is
// not JSON or does not fit the record.
template <JsonRecord R>
std::optional<R> read_record_json(std::string_view text, std::string* error) {
  std::string reason;
  auto document = JsonDocument::parse(text, &reason);
  if (document) {
    R record{};
    if (RecordCodec<R>::read(record, document->root(), reason)) return record;
    json_record_detail::finish_path(reason);
  }
  if (error) *error = std::move(reason);
  return std::nullopt;
}

}  // namespace flick
