/*
 * Keeps the table of component types and converts their field values between JSON and C++. A type
 * enters the table once, normally while static objects are being initialised, and is then looked
 * up by name or by C++ type. The load and save functions held in its field list end in the codecs
 * here. A loader reports a value it can't use through the LoadContext and returns instead of
 * throwing, so one pass can gather several faults. References to scene objects are the exception
 * in timing: they are queued with defer and filled in later.
 */
#include "platform/runtime/registry.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/number_text.h"
#include "platform/runtime/engine.h"

namespace flick {

// The phrases carry their article so that they can stand inside a sentence. The "?" is reached
// only by a value outside the enumeration, for instance one cast from a number.
const char* arg_kind_name(ArgKind kind) {
  switch (kind) {
    case ArgKind::kNone:
      return "no argument";
    case ArgKind::kInt:
      return "an int";
    case ArgKind::kFloat:
      return "a float";
    case ArgKind::kString:
      return "a text";
    case ArgKind::kObject:
      return "a scene object";
  }
  return "?";
}

// A linear search in declaration order, so with a repeated name the first one declared is found.
// The pointer leads into the vector and would dangle if the vector grew; the registry hands out
// types as const, after describe has filled them.
const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}
const MessageInfo* TypeInfo::message(std::string_view n) const {
  for (auto& m : messages)
    if (m.name == n) return &m;
  return nullptr;
}
const OperationInfo* TypeInfo::operation(std::string_view n) const {
  for (auto& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}
const RoutineInfo* TypeInfo::routine(std::string_view n) const {
  for (auto& r : routines)
    if (r.name == n) return &r;
  return nullptr;
}

// A local static is built on the first call. Registrations run from static initialisers in many
// .cpp files, whose relative order is not fixed, so a namespace-scope registry might be used
// before it was constructed.
Registry& Registry::instance() {
  static Registry registry;
  return registry;
}

// The map compares with std::less<>, so the string_view is looked up without building a
// std::string.
const TypeInfo* Registry::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second.get();
}

// Matches the exact C++ type only: asking for a base class does not find a registered subclass.
// Null means that the type was not registered.
const TypeInfo* Registry::find(std::type_index type) const {
  auto it = by_type_.find(type);
  return it == by_type_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::all() const {
  std::vector<const TypeInfo*> out;
  for (auto& [_, t] : by_name_) out.push_back(t.get());
  return out;
}

// Takes ownership of a fully described type. The checks come before any change to the maps, so a
// refused type leaves no trace. When the call comes from FLICK_COMPONENT, the exception leaves a
// static initialiser, which ends the program at startup.
void Registry::insert(std::unique_ptr<TypeInfo> info) {
  if (by_name_.count(info->name)) throw std::logic_error("component type registered twice: " + info->name);
  for (auto& f : info->fields)
    if (f.name == "type" || f.name == "enabled")
      throw std::logic_error("field name reserved by scene files: " + info->name + "." + f.name);
  // Counted before the type is added, so the first type gets 1 and the 0 of a fresh TypeInfo stays
  // distinct from the first tags given. Tags follow registration order, which can differ between
  // builds; don't store them.
  info->tag = static_cast<TypeTag>(by_name_.size() + 1);
  // This raw pointer stays valid after the move below, because moving a unique_ptr does not move
  // the TypeInfo it owns. by_name_ is the owner and by_type_ only refers to it.
  by_type_[info->cpp_type] = info.get();
  std::string name = info->name;
  by_name_.emplace(std::move(name), std::move(info));
}

// ---------------------------------------------------------------------------------------------

namespace json_ops {
bool is_null(const Json& j) { return j.is_null(); }
bool get_string(const Json& j, std::string& out) {
  if (!j.is_string()) return false;
  out = j.get<std::string>();
  return true;
}
// An empty array gives 0, so SIZE_MAX lets a caller tell "not an array" from "no elements" in one
// call.
std::size_t array_size(const Json& j) { return j.is_array() ? j.size() : SIZE_MAX; }
// The index is not checked here; callers keep it below array_size.
const Json& array_at(const Json& j, std::size_t i) { return j[i]; }
void set_null(Json& j) { j = nullptr; }
void set_string(Json& j, std::string_view s) { j = std::string(s); }
void set_int(Json& j, std::int64_t v) { j = v; }
void set_array(Json& j) { j = Json::array(); }
// Appends a null for the caller to overwrite. The reference holds only until the next push_back,
// which may move the elements, so each element is written before the next is added.
Json& push_back(Json& j) {
  j.push_back(nullptr);
  return j.back();
}
// Bytes that are not valid UTF-8 are replaced, since dump would otherwise throw while an error
// line is being built. Text over 40 bytes keeps its first 37 and gains "...", so the result is at
// most 40 bytes.
std::string describe(const Json& j) {
  std::string s = j.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}
}  // namespace json_ops

namespace {

// The shortest decimal that reads back as the same float, as a JSON number.
void put_float(Json& j, float v) {
  // JSON has no way to write NaN or infinity, so both become null.
  if (!std::isfinite(v)) {
    j = nullptr;
    return;
  }
  // Going through text avoids the digits a direct widening would show: 0.1f widened is
  // 0.10000000149..., while its shortest text "0.1" reads back as the double 0.1.
  char buf[32];
  auto r = shortest_to_chars(buf, buf + sizeof buf, v);
  double d = std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
  // Whole values are stored as integers, so 5.0f is written 5 and not 5.0. The bound keeps the
  // cast well inside the range of int64.
  if (d == std::floor(d) && std::fabs(d) < 1e15)
    j = static_cast<std::int64_t>(d);
  else
    j = d;
}

// A number that a float holds without becoming infinite.
bool in_float_range(double d) { return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max(); }

// Succeeds only for exactly n numbers that each fit a float, so a caller can try one length after
// another. On failure `out` may already be partly written, which is why callers pass a scratch
// array and copy it on success.
bool number_array(const Json& j, std::size_t n, float* out) {
  if (!j.is_array() || j.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!j[i].is_number() || !in_float_range(j[i].get<double>())) return false;
    out[i] = static_cast<float>(j[i].get<double>());
  }
  return true;
}

// An authored value taken from the settings file: {"setting": "NAME"}.
struct SettingValue {
  std::string name;
  std::optional<std::string> text;  // nothing: no such setting (the fault is recorded)
  // The fault line for a setting whose text is not of the field's kind.
  std::string wrong(const char* expected) const {
    // Call only when `text` holds a value; it is dereferenced without a test.
    return "setting \"" + name + "\" is " + quoted_text(*text, 40) + ", expected " + expected;
  }
};

// When `j` is {"setting": "NAME"}: the setting's text; an unknown NAME is a fault. Nothing when
// `j` is written another way.
std::optional<SettingValue> setting_value(const Json& j, LoadContext& ctx) {
  // Three outcomes: nullopt means the caller should read `j` as an ordinary value; a result
  // without text means the fault is already recorded and the caller just returns; a result with
  // text is for the caller to parse.
  if (!j.is_object()) return std::nullopt;
  auto it = j.find("setting");
  // The key must stand alone. {"setting": "a", "x": 1} is not taken as a setting and goes on to
  // the caller's own type check.
  if (j.size() != 1 || it == j.end()) return std::nullopt;
  SettingValue v;
  if (!it->is_string()) {
    ctx.fail("expected {\"setting\": \"NAME\"} with a text NAME, got " + json_ops::describe(j));
    return v;
  }
  v.name = it->get<std::string>();
  v.text = ctx.setting(v.name);
  if (!v.text) ctx.fail("no setting named \"" + v.name + "\" in the settings file");
  return v;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Null and "" both mean no asset, and neither is looked up. A value of the wrong type or a name
// that fails the check leaves the earlier name in place.
template <class Tag>
void load_named(NamedAsset<Tag>& out, const Json& j, LoadContext& ctx, const char* kind) {
  if (j.is_null()) {
    out.name.clear();
    return;
  }
  if (!j.is_string()) return ctx.fail(std::string("expected the name of a ") + kind + ", got " + json_ops::describe(j));
  std::string name = j.get<std::string>();
  if (!name.empty() && !ctx.check_named_asset(kind, name)) return;
  out.name = name;
}

template <class Tag>
void save_named(const NamedAsset<Tag>& v, Json& j) {
  if (v.name.empty())
    j = nullptr;
  else
    j = v.name;
}

}  // namespace

const char* FieldCodec<bool>::kind() { return "bool"; }
void FieldCodec<bool>::load(bool& out, const Json& j, LoadContext& ctx) {
  if (auto s = setting_value(j, ctx)) {
    if (!s->text) return;
    // Only these two spellings count; "True" or "1" is refused.
    if (*s->text != "true" && *s->text != "false") return ctx.fail(s->wrong("true or false"));
    out = *s->text == "true";
    return;
  }
  if (!j.is_boolean()) return ctx.fail("expected true or false, got " + json_ops::describe(j));
  out = j.get<bool>();
}
void FieldCodec<bool>::save(const bool& v, Json& j, const SaveContext&) { j = v; }

const char* FieldCodec<int>::kind() { return "int"; }
void FieldCodec<int>::load(int& out, const Json& j, LoadContext& ctx) {
  if (auto s = setting_value(j, ctx)) {
    if (!s->text) return;
    auto v = parse_whole(*s->text);
    // The limits are tested before the cast narrows the value: 2147483647 passes and 2147483648 is
    // refused with the same message as text that is no integer.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
      return ctx.fail(s->wrong("an integer"));
    out = static_cast<int>(*v);
    return;
  }
  // A number written with a fraction is refused even when it is whole: 3.0 parses as floating
  // point, not as an integer.
  if (!j.is_number_integer()) return ctx.fail("expected an integer, got " + json_ops::describe(j));
  auto v = j.get<std::int64_t>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    return ctx.fail("integer out of range: " + json_ops::describe(j));
  out = static_cast<int>(v);
}
void FieldCodec<int>::save(const int& v, Json& j, const SaveContext&) { j = v; }

const char* FieldCodec<float>::kind() { return "float"; }
void FieldCodec<float>::load(float& out, const Json& j, LoadContext& ctx) {
  if (auto s = setting_value(j, ctx)) {
    if (!s->text) return;
    auto v = parse_decimal(*s->text);
    if (!v || !in_float_range(*v)) return ctx.fail(s->wrong("a number"));
    out = static_cast<float>(*v);
    return;
  }
  if (!j.is_number()) return ctx.fail("expected a number, got " + json_ops::describe(j));
  // Tested as a double before narrowing, so 1e39 is reported instead of being cast to a float that
  // cannot hold it. Integers are accepted too: 3 loads as 3.0f.
  if (!in_float_range(j.get<double>())) return ctx.fail("number out of range: " + json_ops::describe(j));
  out = static_cast<float>(j.get<double>());
}
void FieldCodec<float>::save(const float& v, Json& j, const SaveContext&) { put_float(j, v); }

const char* FieldCodec<double>::kind() { return "double"; }
void FieldCodec<double>::load(double& out, const Json& j, LoadContext& ctx) {
  if (auto s = setting_value(j, ctx)) {
    if (!s->text) return;
    auto v = parse_decimal(*s->text);
    if (!v) return ctx.fail(s->wrong("a number"));
    out = *v;
    return;
  }
  if (!j.is_number()) return ctx.fail("expected a number, got " + json_ops::describe(j));
  out = j.get<double>();
}
void FieldCodec<double>::save(const double& v, Json& j, const SaveContext&) {
  if (std::isfinite(v))
    j = v;
  else
    j = nullptr;
}

const char* FieldCodec<std::string>::kind() { return "text"; }
void FieldCodec<std::string>::load(std::string& out, const Json& j, LoadContext& ctx) {
  if (auto s = setting_value(j, ctx)) {
    // The setting's text is used as it stands, with no parsing. For an unknown setting the field
    // keeps its value.
    if (s->text) out = *s->text;
    return;
  }
  if (!j.is_string()) return ctx.fail("expected a text, got " + json_ops::describe(j));
  out = j.get<std::string>();
}
void FieldCodec<std::string>::save(const std::string& v, Json& j, const SaveContext&) { j = v; }

const char* FieldCodec<Vec2>::kind() { return "2-vector"; }
void FieldCodec<Vec2>::load(Vec2& out, const Json& j, LoadContext& ctx) {
  float v[2];
  if (!number_array(j, 2, v)) return ctx.fail("expected [x, y], got " + json_ops::describe(j));
  out = {v[0], v[1]};
}
void FieldCodec<Vec2>::save(const Vec2& v, Json& j, const SaveContext&) {
  // The slots are laid out first and filled in place. A component that is not finite stays null,
  // which the loader does not accept as a number.
  j = Json::array({nullptr, nullptr});
  put_float(j[0], v.x);
  put_float(j[1], v.y);
}

const char* FieldCodec<Vec3>::kind() { return "3-vector"; }
void FieldCodec<Vec3>::load(Vec3& out, const Json& j, LoadContext& ctx) {
  float v[3];
  if (!number_array(j, 3, v)) return ctx.fail("expected [x, y, z], got " + json_ops::describe(j));
  out = {v[0], v[1], v[2]};
}
void FieldCodec<Vec3>::save(const Vec3& v, Json& j, const SaveContext&) {
  j = Json::array({nullptr, nullptr, nullptr});
  put_float(j[0], v.x);
  put_float(j[1], v.y);
  put_float(j[2], v.z);
}

const char* FieldCodec<Quat>::kind() { return "quaternion"; }
void FieldCodec<Quat>::load(Quat& out, const Json& j, LoadContext& ctx) {
  float v[4];
  if (number_array(j, 4, v)) {
    // The four numbers are normalised, so [0, 0, 0, 2] loads as [0, 0, 0, 1] and a snapshot can
    // show other numbers than the author wrote.
    out = Quat{v[0], v[1], v[2], v[3]}.normalized();
    return;
  }
  if (j.is_object() && j.size() == 1 && j.contains("euler") && number_array(j["euler"], 3, v)) {
    out = Quat::euler(v[0], v[1], v[2]);
    return;
  }
  ctx.fail("expected [x, y, z, w] or {\"euler\": [x, y, z]}, got " + json_ops::describe(j));
}
void FieldCodec<Quat>::save(const Quat& v, Json& j, const SaveContext&) {
  j = Json::array({nullptr, nullptr, nullptr, nullptr});
  put_float(j[0], v.x);
  put_float(j[1], v.y);
  put_float(j[2], v.z);
  put_float(j[3], v.w);
}

const char* FieldCodec<Color>::kind() { return "colour"; }
// Tries four numbers, then three with alpha 1, then hex text. Number arrays are not clamped to
// 0..1, so brighter values pass through.
void FieldCodec<Color>::load(Color& out, const Json& j, LoadContext& ctx) {
  float v[4];
  if (number_array(j, 4, v)) {
    out = {v[0], v[1], v[2], v[3]};
    return;
  }
  if (number_array(j, 3, v)) {
    out = {v[0], v[1], v[2], 1};
    return;
  }
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.size() == 7 || s.size() == 9) {
      bool ok = s[0] == '#';
      int bytes[4] = {0, 0, 0, 255};
      // Each turn reads the two digits after position i into one channel. For "#FF8000" i is 0, 2
      // and 4, giving 255, 128 and 0, while alpha keeps its preset 255; the result is about (1,
      // 0.502, 0, 1). Nine characters add a turn at i = 6 that sets alpha. A bad digit ends the
      // loop.
      for (std::size_t i = 0; ok && i + 1 < s.size(); i += 2) {
        int hi = hex_digit(s[i + 1]), lo = i + 2 < s.size() ? hex_digit(s[i + 2]) : -1;
        if (hi < 0 || lo < 0)
          ok = false;
        else
          bytes[i / 2] = hi * 16 + lo;
      }
      if (ok) {
        out = {bytes[0] / 255.f, bytes[1] / 255.f, bytes[2] / 255.f, bytes[3] / 255.f};
        return;
      }
    }
  }
  ctx.fail("expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a], got " + json_ops::describe(j));
}
void FieldCodec<Color>::save(const Color& v, Json& j, const SaveContext&) {
  j = Json::array({nullptr, nullptr, nullptr, nullptr});
  put_float(j[0], v.r);
  put_float(j[1], v.g);
  put_float(j[2], v.b);
  put_float(j[3], v.a);
}

const char* FieldCodec<TextAsset>::kind() { return "text asset"; }
void FieldCodec<TextAsset>::load(TextAsset& out, const Json& j, LoadContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  if (!j.is_string()) return ctx.fail("expected the path of a text asset, got " + json_ops::describe(j));
  ctx.resolve_text(j.get<std::string>(), out);
}
// Only the asset's name is written, not its text.
void FieldCodec<TextAsset>::save(const TextAsset& v, Json& j, const SaveContext&) {
  if (v)
    j = v->name;
  else
    j = nullptr;
}

const char* FieldCodec<TemplateRef>::kind() { return "template"; }
void FieldCodec<TemplateRef>::load(TemplateRef& out, const Json& j, LoadContext& ctx) {
  if (j.is_null()) {
    out = {};
    return;
  }
  if (!j.is_string()) return ctx.fail("expected the name of a template, got " + json_ops::describe(j));
  ctx.resolve_template(j.get<std::string>(), out);
}
void FieldCodec<TemplateRef>::save(const TemplateRef& v, Json& j, const SaveContext&) {
  if (v)
    j = v.name;
  else
    j = nullptr;
}

const char* FieldCodec<FontRef>::kind() { return "font"; }
// The kind text is also what check_named_asset receives to tell asset sorts apart, so here and in
// the codecs below it must match the kinds listed at LoadContext.
void FieldCodec<FontRef>::load(FontRef& out, const Json& j, LoadContext& ctx) { load_named(out, j, ctx, "font"); }
void FieldCodec<FontRef>::save(const FontRef& v, Json& j, const SaveContext&) { save_named(v, j); }
const char* FieldCodec<MaterialRef>::kind() { return "material"; }
void FieldCodec<MaterialRef>::load(MaterialRef& out, const Json& j, LoadContext& ctx) {
  load_named(out, j, ctx, "material");
}
void FieldCodec<MaterialRef>::save(const MaterialRef& v, Json& j, const SaveContext&) { save_named(v, j); }
const char* FieldCodec<AnimationClipRef>::kind() { return "animation clip"; }
void FieldCodec<AnimationClipRef>::load(AnimationClipRef& out, const Json& j, LoadContext& ctx) {
  load_named(out, j, ctx, "animation clip");
}
void FieldCodec<AnimationClipRef>::save(const AnimationClipRef& v, Json& j, const SaveContext&) { save_named(v, j); }
const char* FieldCodec<AudioClipRef>::kind() { return "audio clip"; }
void FieldCodec<AudioClipRef>::load(AudioClipRef& out, const Json& j, LoadContext& ctx) {
  load_named(out, j, ctx, "audio clip");
}
void FieldCodec<AudioClipRef>::save(const AudioClipRef& v, Json& j, const SaveContext&) { save_named(v, j); }

const char* FieldCodec<Ref<GameObject>>::kind() { return "object reference"; }
void FieldCodec<Ref<GameObject>>::load(Ref<GameObject>& out, const Json& j, LoadContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return;
  }
  if (!j.is_string()) return ctx.fail("expected an object path, got " + json_ops::describe(j));
  std::string path = j.get<std::string>();
  // The path may name an object that is not created yet. The field is captured by reference and
  // must stay at its address until the deferred call runs; a vector is therefore resized before
  // its elements load. The path is captured by copy because the local string is gone by then. If
  // nothing is found, the field is left alone.
  ctx.defer([&out, path, &ctx] {
    if (GameObject* o = ctx.resolve_object(path)) out = o;
  });
}
void FieldCodec<Ref<GameObject>>::save(const Ref<GameObject>& v, Json& j, const SaveContext& ctx) {
  if (v)
    j = ctx.path_of(*v);
  else
    j = nullptr;
}

namespace detail {
// `out` changes only on an exact, case-sensitive match, so the caller's present value survives a
// fault. The name may come from a setting or directly from the JSON.
void load_enum(int& out, const Json& j, std::span<const EnumName> names, LoadContext& ctx) {
  auto s = setting_value(j, ctx);
  if (s && !s->text) return;
  if (s || j.is_string()) {
    std::string name = s ? *s->text : j.get<std::string>();
    for (const EnumName& n : names)
      if (name == n.name) {
        out = n.value;
        return;
      }
  }
  // Reached by unknown names and by JSON that is not text, numbers included. The list of valid
  // names is built only for the fault line.
  std::string all;
  for (const EnumName& n : names) all += (all.empty() ? "" : ", ") + std::string(n.name);
  if (s) return ctx.fail(s->wrong(("one of " + all).c_str()));
  ctx.fail("expected one of " + all + ", got " + json_ops::describe(j));
}
// Walks the authored keys, not the described fields, so a field left out is never touched and a
// misspelt key is noticed. An unknown key is recorded and the loop goes on, so later faults in the
// same record are reported too.
void load_record(void* out, const RecordInfo& info, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) return ctx.fail("expected an object of field values, got " + json_ops::describe(j));
  for (auto it = j.begin(); it != j.end(); ++it) {
    // Adds for example ".count" to the fault location and removes it at the end of this turn, so
    // nested records and arrays build up a full path.
    LoadContext::Part part(ctx, "." + it.key());
    const RecordFieldInfo* field = nullptr;
    for (const RecordFieldInfo& f : info.fields)
      if (f.name == it.key()) field = &f;
    if (!field) {
      ctx.fail("unknown field");
      continue;
    }
    field->load(out, it.value(), ctx);
  }
}
// Json is the ordered variant, so fields appear in the order in which describe named them.
void save_record(const void* value, const RecordInfo& info, Json& j, const SaveContext& ctx) {
  j = Json::object();
  for (const RecordFieldInfo& f : info.fields) f.save(value, j[f.name], ctx);
}
// When two names share a value, the first is written. A value without a name is written as its
// number, which load_enum does not read back.
void save_enum(int value, Json& j, std::span<const EnumName> names) {
  for (const EnumName& n : names)
    if (n.value == value) {
      j = n.name;
      return;
    }
  j = value;
}
GameObject* object_of(Component* c) { return c ? &c->game_object() : nullptr; }
void fail_component_ref(LoadContext& ctx, const std::string& path, const char* type_name) {
  ctx.fail("the object \"" + path + "\" has no " + type_name + " component");
}
std::string path_of_component(const Component& c, const SaveContext& ctx) { return ctx.path_of(c.game_object()); }
// Falls back to the compiler's own name for a type that was never registered, such as a shared
// base class. The pointer can be kept, since the registry does not remove types.
const char* type_name_of(const std::type_info& t) {
  const TypeInfo* info = Registry::instance().find(std::type_index(t));
  return info ? info->name.c_str() : t.name();
}
}  // namespace detail

}  // namespace flick
