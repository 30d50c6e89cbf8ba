// registry.h — the one description of each component type: its name, its authored and internal
// fields, the messages it answers, its operations with several parameters and the routines it
// starts by name. Scene loading, template
// cloning, messages, button bindings and snapshots all read this description; there is no second
// list anywhere.
//
//   class Beacon : public Component {
//    public:
//     float period = 0.5f;
//     static void describe(Describe<Beacon>& d) {
//       d.field("period", &Beacon::period).message("set_period", &Beacon::set_period);
//     }
//   };
//   FLICK_COMPONENT(Beacon)
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/runtime/assets.h"
#include "platform/runtime/component.h"
#include "platform/runtime/message.h"
#include "platform/runtime/routine.h"

namespace flick {

class Component;
class GameObject;
using Json = nlohmann::ordered_json;

// Handed to field loaders: resolves names, paths and settings and collects every fault.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Records a fault in the field being loaded; nothing of the file is kept.
  virtual void fail(const std::string& message) = 0;
  // The text of a setting of the settings file; nothing when there is no such setting.
  virtual std::optional<std::string> setting(const std::string& name) = 0;
  // Runs after every object of the file exists, so references may point forwards.
  virtual void defer(std::function<void()> resolve) = 0;
  // The object at `path` in the file being loaded (names joined by "/", "[i]" for a shared name).
  virtual GameObject* resolve_object(const std::string& path) = 0;
  virtual bool resolve_template(const std::string& name, TemplateRef& out) = 0;
  virtual bool resolve_text(const std::string& name, TextAsset& out) = 0;
  // Checks that a named asset of the given kind ("font", "material", "audio clip",
  // "animation clip") exists.
  virtual bool check_named_asset(const char* kind, const std::string& name) = 0;

  // Names a part of the field's value ("[2]", ".name") in the fault lines written while it lives.
  class Part {
   public:
    Part(LoadContext& ctx, std::string_view part) : ctx_(ctx), size_(ctx.part_.size()) { ctx.part_ += part; }
    ~Part() { ctx_.part_.resize(size_); }
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

   private:
    LoadContext& ctx_;
    std::size_t size_;
  };

 protected:
  const std::string& part() const { return part_; }

 private:
  std::string part_;
};

// Handed to field writers of the snapshot.
class SaveContext {
 public:
  virtual ~SaveContext() = default;
  virtual std::string path_of(const GameObject& object) const = 0;
};

// Small helpers so that codecs written as templates need no JSON header.
namespace json_ops {
bool is_null(const Json& j);
bool get_string(const Json& j, std::string& out);
std::size_t array_size(const Json& j);  // SIZE_MAX when not an array
const Json& array_at(const Json& j, std::size_t i);
void set_null(Json& j);
void set_string(Json& j, std::string_view s);
void set_int(Json& j, std::int64_t v);
void set_array(Json& j);
Json& push_back(Json& j);
std::string describe(const Json& j);  // short text of a value, for error lines
}  // namespace json_ops

// Per field type: how an authored value is read and how the value is written to a snapshot.
template <class T, class Enable = void>
struct FieldCodec;

#define FLICK_DECLARE_CODEC(T)                                     \
  template <>                                                      \
  struct FieldCodec<T> {                                           \
    static const char* kind();                                     \
    static void load(T& out, const Json& j, LoadContext& ctx);     \
    static void save(const T& value, Json& j, const SaveContext&); \
  };
FLICK_DECLARE_CODEC(bool)
FLICK_DECLARE_CODEC(int)
FLICK_DECLARE_CODEC(float)
FLICK_DECLARE_CODEC(double)
FLICK_DECLARE_CODEC(std::string)
FLICK_DECLARE_CODEC(Vec2)
FLICK_DECLARE_CODEC(Vec3)
FLICK_DECLARE_CODEC(Quat)
FLICK_DECLARE_CODEC(Color)
FLICK_DECLARE_CODEC(TextAsset)
FLICK_DECLARE_CODEC(TemplateRef)
FLICK_DECLARE_CODEC(FontRef)
FLICK_DECLARE_CODEC(MaterialRef)
FLICK_DECLARE_CODEC(AnimationClipRef)
FLICK_DECLARE_CODEC(AudioClipRef)
FLICK_DECLARE_CODEC(Ref<GameObject>)
#undef FLICK_DECLARE_CODEC

// Enumerations are authored by name. Specialise with FLICK_ENUM_NAMES.
struct EnumName {
  const char* name;
  int value;
};
template <class E>
struct EnumTraits;
#define FLICK_ENUM_NAMES(E, ...)                              \
  template <>                                                 \
  struct flick::EnumTraits<E> {                               \
    static std::span<const ::flick::EnumName> names() {       \
      static const ::flick::EnumName table[] = {__VA_ARGS__}; \
      return table;                                           \
    }                                                         \
  };

namespace detail {
void load_enum(int& out, const Json& j, std::span<const EnumName> names, LoadContext& ctx);
void save_enum(int value, Json& j, std::span<const EnumName> names);
GameObject* object_of(Component* c);
void fail_component_ref(LoadContext& ctx, const std::string& path, const char* type_name);
std::string path_of_component(const Component& c, const SaveContext& ctx);
const char* type_name_of(const std::type_info& t);
}  // namespace detail

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const char* kind() { return "enumeration"; }
  static void load(E& out, const Json& j, LoadContext& ctx) {
    int v = static_cast<int>(out);
    detail::load_enum(v, j, EnumTraits<E>::names(), ctx);
    out = static_cast<E>(v);
  }
  static void save(const E& value, Json& j, const SaveContext&) {
    detail::save_enum(static_cast<int>(value), j, EnumTraits<E>::names());
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static const char* kind() { return "array"; }
  static void load(std::vector<T>& out, const Json& j, LoadContext& ctx) {
    std::size_t n = json_ops::array_size(j);
    if (n == SIZE_MAX) {
      ctx.fail(std::string("expected an array, got ") + json_ops::describe(j));
      return;
    }
    out.clear();
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      LoadContext::Part part(ctx, "[" + std::to_string(i) + "]");
      FieldCodec<T>::load(out[i], json_ops::array_at(j, i), ctx);
    }
  }
  static void save(const std::vector<T>& value, Json& j, const SaveContext& ctx) {
    json_ops::set_array(j);
    for (const T& v : value) FieldCodec<T>::save(v, json_ops::push_back(j), ctx);
  }
};

// A fixed-length array: authored as a JSON array of exactly N values.
template <class T, std::size_t N>
struct FieldCodec<std::array<T, N>> {
  static const char* kind() { return "fixed array"; }
  static void load(std::array<T, N>& out, const Json& j, LoadContext& ctx) {
    if (json_ops::array_size(j) != N) {
      ctx.fail("expected an array of " + std::to_string(N) + " values, got " + json_ops::describe(j));
      return;
    }
    for (std::size_t i = 0; i < N; ++i) {
      LoadContext::Part part(ctx, "[" + std::to_string(i) + "]");
      FieldCodec<T>::load(out[i], json_ops::array_at(j, i), ctx);
    }
  }
  static void save(const std::array<T, N>& value, Json& j, const SaveContext& ctx) {
    json_ops::set_array(j);
    for (const T& v : value) FieldCodec<T>::save(v, json_ops::push_back(j), ctx);
  }
};

// A record: a plain struct whose fields are described the way a component's are, authored as a
// JSON object of field values by name (a field left out keeps its default) and written to
// snapshots the same way. Any field kind may be a record's field, records and references too.
//
//   struct EventClass {
//     std::string name;
//     int count = 0;
//     static void describe(RecordDescribe<EventClass>& d) {
//       d.field("name", &EventClass::name).field("count", &EventClass::count);
//     }
//   };
struct RecordFieldInfo {
  std::string name;
  const char* kind = "";
  std::function<void(void*, const Json&, LoadContext&)> load;
  std::function<void(const void*, Json&, const SaveContext&)> save;
};
struct RecordInfo {
  std::vector<RecordFieldInfo> fields;
};

template <class R>
class RecordDescribe {
 public:
  explicit RecordDescribe(RecordInfo& info) : info_(info) {}
  template <class F>
  RecordDescribe& field(const char* name, F R::*member) {
    using Codec = FieldCodec<F>;
    info_.fields.push_back(
        {name, Codec::kind(),
         [member](void* r, const Json& j, LoadContext& ctx) { Codec::load(static_cast<R*>(r)->*member, j, ctx); },
         [member](const void* r, Json& j, const SaveContext& ctx) {
           Codec::save(static_cast<const R*>(r)->*member, j, ctx);
         }});
    return *this;
  }

 private:
  RecordInfo& info_;
};

template <class R>
concept DescribedRecord = requires(RecordDescribe<R>& d) {
  R::describe(d);
};

template <DescribedRecord R>
const RecordInfo& record_info() {
  static const RecordInfo info = [] {
    RecordInfo i;
    RecordDescribe<R> d(i);
    R::describe(d);
    return i;
  }();
  return info;
}

namespace detail {
void load_record(void* out, const RecordInfo& info, const Json& j, LoadContext& ctx);
void save_record(const void* value, const RecordInfo& info, Json& j, const SaveContext& ctx);
}  // namespace detail

template <class R>
struct FieldCodec<R, std::enable_if_t<DescribedRecord<R>>> {
  static const char* kind() { return "record"; }
  static void load(R& out, const Json& j, LoadContext& ctx) { detail::load_record(&out, record_info<R>(), j, ctx); }
  static void save(const R& value, Json& j, const SaveContext& ctx) {
    detail::save_record(&value, record_info<R>(), j, ctx);
  }
};

// A reference to a component: authored as the path of its scene object; the object's first
// component of the field's type is taken.
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static const char* kind() { return "component reference"; }
  static void load(Ref<T>& out, const Json& j, LoadContext& ctx);
  static void save(const Ref<T>& value, Json& j, const SaveContext& ctx) {
    if (value)
      json_ops::set_string(j, detail::path_of_component(*value.get(), ctx));
    else
      json_ops::set_null(j);
  }
};

struct FieldInfo {
  std::string name;
  const char* kind = "";
  bool authored = true;  // internal fields show in snapshots but cannot be authored
  std::function<void(Component&, const Json&, LoadContext&)> load;
  std::function<void(const Component&, Json&, const SaveContext&)> save;
};

struct MessageInfo {
  std::string name;
  ArgKind param = ArgKind::kNone;
  std::function<void(Component&, const MessageArg&)> invoke;
};

// An operation with any number of int, float or text parameters (the input script's `send` verb
// reaches it with its arguments converted to the declared kinds).
struct OperationInfo {
  std::string name;
  std::vector<ArgKind> params;
  std::function<void(Component&, std::span<const MessageArg>)> invoke;
};

struct RoutineInfo {
  std::string name;
  ArgKind param = ArgKind::kNone;
  std::function<Routine(Component&, const MessageArg&)> make;
};

struct StaticFieldInfo {
  std::string name;  // "Type.field"
  std::function<void(Json&, const SaveContext&)> save;
};

// The per-frame calls a type implements; the base class clears a bit the first time its empty
// version runs, so types that do not override a call are skipped afterwards.
enum HookBits : unsigned {
  kHookFixedStep = 1u << 0,
  kHookUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
  kHookOverlay = 1u << 3,
  kHookAll = 0xffu,
};

struct TypeInfo {
  std::string name;
  TypeTag tag = 0;          // given by the registry
  int execution_order = 0;  // lower runs first within a phase; ties in creation order
  std::type_index cpp_type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::function<bool(const Component&)> is_instance;  // true for this type and subclasses
  std::vector<FieldInfo> fields;
  std::vector<MessageInfo> messages;
  std::vector<OperationInfo> operations;
  std::vector<RoutineInfo> routines;
  std::vector<StaticFieldInfo> statics;
  mutable unsigned hooks = kHookAll;

  const FieldInfo* field(std::string_view n) const;
  const MessageInfo* message(std::string_view n) const;
  const OperationInfo* operation(std::string_view n) const;
  const RoutineInfo* routine(std::string_view n) const;
};

class Registry {
 public:
  static Registry& instance();
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  // Every registered type, ordered by name.
  std::vector<const TypeInfo*> all() const;
  std::size_t count() const { return by_name_.size(); }

  template <class T>
  static bool add(const char* name);

 private:
  void insert(std::unique_ptr<TypeInfo> info);
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> by_name_;
  std::map<std::type_index, const TypeInfo*> by_type_;
};

template <class T>
const TypeInfo& type_of() {
  static std::atomic<const TypeInfo*> known{nullptr};  // found once, after the type registered
  const TypeInfo* t = known.load(std::memory_order_acquire);
  if (!t) {
    t = Registry::instance().find(std::type_index(typeid(T)));
    if (!t) throw std::logic_error(std::string("component type not registered: ") + typeid(T).name());
    known.store(t, std::memory_order_release);
  }
  return *t;
}

namespace detail {
template <class A>
struct ArgTraits;
template <>
struct ArgTraits<void> {
  static constexpr ArgKind kKind = ArgKind::kNone;
};
template <>
struct ArgTraits<int> {
  static constexpr ArgKind kKind = ArgKind::kInt;
  static int get(const MessageArg& a) { return std::get<int>(a); }
};
template <>
struct ArgTraits<float> {
  static constexpr ArgKind kKind = ArgKind::kFloat;
  static float get(const MessageArg& a) { return std::get<float>(a); }
};
template <>
struct ArgTraits<std::string> {
  static constexpr ArgKind kKind = ArgKind::kString;
  static const std::string& get(const MessageArg& a) { return std::get<std::string>(a); }
};
template <>
struct ArgTraits<GameObject*> {
  static constexpr ArgKind kKind = ArgKind::kObject;
  static GameObject* get(const MessageArg& a) { return std::get<Ref<GameObject>>(a).get(); }
};
template <class A>
using ArgOf = ArgTraits<std::remove_cvref_t<A>>;
}  // namespace detail

template <class T>
class Describe {
 public:
  explicit Describe(TypeInfo& info) : info_(info) {}

  // An authored field: scenes and templates may set it; the snapshot shows it.
  // (Members of a base class of T may be named too.)
  template <class F, class B>
  requires std::is_base_of_v<B, T> Describe& field(const char* name, F B::*member) {
    return add_field(name, member, true);
  }
  // An internal field: shown in the snapshot only.
  template <class F, class B>
  requires std::is_base_of_v<B, T> Describe& internal(const char* name, F B::*member) {
    return add_field(name, member, false);
  }
  // A class-wide field, shown in the snapshot as "Type.name".
  template <class F>
  Describe& static_field(const char* name, F* variable) {
    info_.statics.push_back({info_.name + "." + name, [variable](Json& j, const SaveContext& ctx) {
                               FieldCodec<std::remove_cv_t<F>>::save(*variable, j, ctx);
                             }});
    return *this;
  }
  // An operation reachable as a message by name (no parameter, or one int, float, text or object).
  template <class B>
  requires std::is_base_of_v<B, T> Describe& message(const char* name, void (B::*fn)()) {
    info_.messages.push_back(
        {name, ArgKind::kNone, [fn](Component& c, const MessageArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class A, class B>
  requires std::is_base_of_v<B, T> Describe& message(const char* name, void (B::*fn)(A)) {
    using Tr = detail::ArgOf<A>;
    info_.messages.push_back(
        {name, Tr::kKind, [fn](Component& c, const MessageArg& a) { (static_cast<T&>(c).*fn)(Tr::get(a)); }});
    return *this;
  }
  // An operation with several parameters (ints, floats, texts), e.g. `void Show(int, int)`.
  template <class B, class... A>
  requires std::is_base_of_v<B, T> Describe& operation(const char* name, void (B::*fn)(A...)) {
    info_.operations.push_back({name, {detail::ArgOf<A>::kKind...}, [fn](Component& c, std::span<const MessageArg> a) {
                                  call(static_cast<T&>(c), fn, a, std::index_sequence_for<A...>{});
                                }});
    return *this;
  }
  // A routine that can be started by name.
  template <class B>
  requires std::is_base_of_v<B, T> Describe& routine(const char* name, Routine (B::*fn)()) {
    info_.routines.push_back(
        {name, ArgKind::kNone, [fn](Component& c, const MessageArg&) { return (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class A, class B>
  requires std::is_base_of_v<B, T> Describe& routine(const char* name, Routine (B::*fn)(A)) {
    using Tr = detail::ArgOf<A>;
    info_.routines.push_back(
        {name, Tr::kKind, [fn](Component& c, const MessageArg& a) { return (static_cast<T&>(c).*fn)(Tr::get(a)); }});
    return *this;
  }
  // Execution order within each phase (default 0; lower first).
  Describe& order(int value) {
    info_.execution_order = value;
    return *this;
  }

 private:
  template <class B, class... A, std::size_t... I>
  static void call(T& c, void (B::*fn)(A...), std::span<const MessageArg> a, std::index_sequence<I...>) {
    (c.*fn)(detail::ArgOf<A>::get(a[I])...);
  }
  template <class F, class B>
  Describe& add_field(const char* name, F B::*member, bool authored) {
    using Codec = FieldCodec<F>;
    info_.fields.push_back(
        {name, Codec::kind(), authored,
         [member](Component& c, const Json& j, LoadContext& ctx) { Codec::load(static_cast<T&>(c).*member, j, ctx); },
         [member](const Component& c, Json& j, const SaveContext& ctx) {
           Codec::save(static_cast<const T&>(c).*member, j, ctx);
         }});
    return *this;
  }
  TypeInfo& info_;
};

}  // namespace flick

#include "platform/runtime/game_object.h"

namespace flick {

template <class T>
bool Registry::add(const char* name) {
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->cpp_type = std::type_index(typeid(T));
  info->create = [] { return std::unique_ptr<Component>(new T()); };
  info->is_instance = [](const Component& c) { return component_is<T>(c); };
  Describe<T> d(*info);
  T::describe(d);
  instance().insert(std::move(info));
  return true;
}

template <class T>
void FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>>::load(Ref<T>& out, const Json& j,
                                                                                 LoadContext& ctx) {
  if (json_ops::is_null(j)) {
    out = nullptr;
    return;
  }
  std::string path;
  if (!json_ops::get_string(j, path)) {
    ctx.fail(std::string("expected an object path, got ") + json_ops::describe(j));
    return;
  }
  ctx.defer([&out, path, &ctx] {
    GameObject* o = ctx.resolve_object(path);
    if (!o) return;
    T* found = o->template get_component<T>();
    if (!found) detail::fail_component_ref(ctx, path, detail::type_name_of(typeid(T)));
    out = found;
  });
}

}  // namespace flick

// Registers a component type under its own name. Place once, in the type's .cpp file.
#define FLICK_COMPONENT(T)                                                                    \
  namespace {                                                                                 \
  [[maybe_unused]] const bool flick_component_registered_##T = ::flick::Registry::add<T>(#T); \
  }

namespace flick {
template <class T>
T& GameObject::add_component() {
  return static_cast<T&>(add_component(type_of<T>()));
}
}  // namespace flick
