#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Object.h"

namespace engine {

class SceneObject;
class Component;
// Only declared here: the few sources that read or write files include <nlohmann/json.hpp>.
// Field code below reaches values through the small jsonio functions (Fields.cpp).
using Json = nlohmann::json;

namespace jsonio {
bool IsNull(const Json& j);
bool IsBool(const Json& j);
bool IsNumber(const Json& j);
bool IsInteger(const Json& j);  // signed or unsigned
bool IsUnsigned(const Json& j);
bool IsString(const Json& j);
bool IsArray(const Json& j);
bool IsObject(const Json& j);
size_t Size(const Json& j);
const Json& At(const Json& j, size_t index);
bool AsBool(const Json& j);
double AsDouble(const Json& j);
int64_t AsInteger(const Json& j);
uint64_t AsUnsigned(const Json& j);
std::string AsString(const Json& j);

void SetNull(Json& out);
void SetBool(Json& out, bool value);
void SetDouble(Json& out, double value);
void SetInteger(Json& out, int64_t value);
void SetUnsigned(Json& out, uint64_t value);
void SetString(Json& out, std::string_view value);
void SetArray(Json& out);
Json& Append(Json& array);  // a new null element at the end

template <class N>
N AsNumber(const Json& j) {
  if constexpr (std::is_floating_point_v<N>) {
    return static_cast<N>(AsDouble(j));
  } else {
    return IsUnsigned(j) ? static_cast<N>(AsUnsigned(j)) : static_cast<N>(AsInteger(j));
  }
}

template <class N>
void SetNumber(Json& out, N value) {
  if constexpr (std::is_floating_point_v<N>) {
    SetDouble(out, static_cast<double>(value));
  } else if constexpr (std::is_signed_v<N>) {
    SetInteger(out, static_cast<int64_t>(value));
  } else {
    SetUnsigned(out, static_cast<uint64_t>(value));
  }
}
}  // namespace jsonio

// Maps originals to copies while a template is instantiated.
class CopyMap {
 public:
  void Add(const Object* original, Object* copy) { map_[original] = copy; }
  // The copy of an object inside the copied tree, or the object itself when it lies outside.
  Object* Map(Object* original) const {
    auto it = map_.find(original);
    return it == map_.end() ? original : it->second;
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

// What a field loader needs from the file being read: where it is (for error lines)
// and how to find objects by their path within the file.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  virtual void Error(const std::string& message) = 0;
  // Resolves "A/B/C" (relative to the file's root objects) once every object exists.
  virtual void ResolveLater(const std::string& path, std::function<void(SceneObject*)> assign) = 0;
};

struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Type-erased operations on one field of a described class.
struct FieldOps {
  const char* typeName;
  void (*fromJson)(void* field, const Json& value, LoadContext& context);  // throws FieldError
  void (*write)(const void* field, Json& out);
  void (*copy)(void* destination, const void* source);
  void (*remap)(void* field, const CopyMap& map);
  Json toJson(const void* field) const;
};

template <class V, class Enable = void>
struct FieldTraits;  // specialised below for every supported field type

template <class V>
const FieldOps& FieldOpsFor();

struct FieldInfo {
  std::string name;
  std::function<void*(void*)> access;  // from the owner's address to the field's address
  const FieldOps* ops;
};

struct OperationInfo {
  std::string name;
  std::function<void(void*)> call;
};

// The one description of a class's designer fields and named operations.
class Fields {
 public:
  template <class C, class V>
  Fields& Add(const char* name, V C::*member) {
    fields_.push_back(
        {name, [member](void* owner) -> void* { return &(static_cast<C*>(owner)->*member); }, &FieldOpsFor<V>()});
    return *this;
  }
  template <class C>
  Fields& Op(const char* name, void (C::*function)()) {
    operations_.push_back({name, [function](void* owner) { (static_cast<C*>(owner)->*function)(); }});
    return *this;
  }

  // Adds the other description's fields and operations whose names this one lacks.
  void AddMissing(const Fields& other);

  const std::vector<FieldInfo>& List() const { return fields_; }
  const std::vector<OperationInfo>& Operations() const { return operations_; }
  const FieldInfo* Find(std::string_view name) const;
  const OperationInfo* FindOperation(std::string_view name) const;

  // Whole-record helpers used by loaders, Instantiate and debug dumps.
  void Load(void* owner, const Json& object, LoadContext& context, bool reportUnknown = true) const;
  Json Dump(const void* owner) const;
  void DumpInto(const void* owner, Json& out) const;
  void Copy(void* destination, const void* source) const;
  void Remap(void* owner, const CopyMap& map) const;

 private:
  std::vector<FieldInfo> fields_;
  std::vector<OperationInfo> operations_;
};

// Enumerations load from their value or from a name listed with MOLTARRA_ENUM_NAMES.
template <class E>
struct EnumNames {
  static constexpr std::array<const char*, 0> names{};
};

#define MOLTARRA_ENUM_NAMES(Type, ...)              \
  template <>                                       \
  struct engine::EnumNames<Type> {                  \
    static constexpr std::array names{__VA_ARGS__}; \
  }

template <class E>
std::string_view EnumName(E value) {
  const auto& names = EnumNames<E>::names;
  auto index = static_cast<size_t>(value);
  return index < names.size() ? std::string_view(names[index]) : std::string_view();
}

template <class E>
bool ParseEnum(std::string_view text, E& out) {
  const auto& names = EnumNames<E>::names;
  for (size_t i = 0; i < names.size(); ++i) {
    if (text == names[i]) {
      out = static_cast<E>(i);
      return true;
    }
  }
  return false;
}

// ---- traits -------------------------------------------------------------

namespace detail {
template <class V>
void CopyAssign(void* d, const void* s) {
  *static_cast<V*>(d) = *static_cast<const V*>(s);
}
inline void NoRemap(void*, const CopyMap&) {}
[[noreturn]] void ThrowType(const char* expected, const Json& value);
// A value for an error line, cut short when it is long.
std::string ShortDump(const Json& value);
template <class T>
concept Described = requires(Fields& f) {
  T::Describe(f);
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsSharedConst : std::false_type {};
template <class T>
struct IsSharedConst<std::shared_ptr<const T>> : std::true_type {};
const Fields& DescriptionOf(const std::type_info& type, void (*describe)(Fields&));

// A JSON number as V, refused (FieldError) when V cannot hold it.
template <class V>
V NumberAs(const Json& j, const char* expected) {
  if (!jsonio::IsNumber(j)) ThrowType(expected, j);
  if constexpr (std::is_integral_v<V>) {
    if (!jsonio::IsInteger(j)) ThrowType(expected, j);
    bool fits = jsonio::IsUnsigned(j)
                    ? jsonio::AsUnsigned(j) <= static_cast<uint64_t>(std::numeric_limits<V>::max())
                    : jsonio::AsInteger(j) >= static_cast<int64_t>(std::numeric_limits<V>::min()) &&
                          (std::is_unsigned_v<V> ||
                           jsonio::AsInteger(j) <= static_cast<int64_t>(std::numeric_limits<V>::max()));
    if (!fits) throw FieldError("the number " + ShortDump(j) + " is out of range");
  } else {
    double number = jsonio::AsDouble(j);
    if (!(std::abs(number) <= static_cast<double>(std::numeric_limits<V>::max()))) {
      throw FieldError("the number " + ShortDump(j) + " is out of range");
    }
  }
  return jsonio::AsNumber<V>(j);
}

}  // namespace detail

template <>
struct FieldTraits<bool> {
  static constexpr const char* name = "bool";
  static void FromJson(bool& v, const Json& j, LoadContext&) {
    if (!jsonio::IsBool(j)) detail::ThrowType("a boolean", j);
    v = jsonio::AsBool(j);
  }
  static void Write(const bool& v, Json& out) { jsonio::SetBool(out, v); }
};

template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_arithmetic_v<V> && !std::is_same_v<V, bool>>> {
  static constexpr const char* name = std::is_integral_v<V> ? "integer" : "number";
  static void FromJson(V& v, const Json& j, LoadContext&) { v = detail::NumberAs<V>(j, name); }
  static void Write(const V& v, Json& out) { jsonio::SetNumber(out, v); }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr const char* name = "enumeration";
  static void FromJson(E& v, const Json& j, LoadContext&) {
    if (jsonio::IsInteger(j)) {
      v = static_cast<E>(detail::NumberAs<int>(j, name));
    } else if (jsonio::IsString(j)) {
      const std::string text = jsonio::AsString(j);
      if (!ParseEnum(text, v)) throw FieldError("unknown value \"" + text + "\"");
    } else {
      detail::ThrowType("an enumeration name or number", j);
    }
  }
  static void Write(const E& v, Json& out) {
    auto text = EnumName(v);
    if (!text.empty()) {
      jsonio::SetString(out, text);
    } else {
      jsonio::SetInteger(out, static_cast<int>(v));
    }
  }
};

template <>
struct FieldTraits<std::string> {
  static constexpr const char* name = "string";
  static void FromJson(std::string& v, const Json& j, LoadContext&) {
    if (!jsonio::IsString(j)) detail::ThrowType("a string", j);
    v = jsonio::AsString(j);
  }
  static void Write(const std::string& v, Json& out) { jsonio::SetString(out, v); }
};

template <glm::length_t N, class T, glm::qualifier Q>
struct FieldTraits<glm::vec<N, T, Q>> {
  using V = glm::vec<N, T, Q>;
  static constexpr const char* name = "vector";
  static void FromJson(V& v, const Json& j, LoadContext&) {
    if (!jsonio::IsArray(j) || jsonio::Size(j) != static_cast<size_t>(N)) detail::ThrowType("an array of numbers", j);
    for (int i = 0; i < N; ++i) {
      v[i] = detail::NumberAs<T>(jsonio::At(j, static_cast<size_t>(i)), "an array of numbers");
    }
  }
  static void Write(const V& v, Json& out) {
    jsonio::SetArray(out);
    for (int i = 0; i < N; ++i) jsonio::SetNumber(jsonio::Append(out), v[i]);
  }
};

template <>
struct FieldTraits<glm::quat> {
  static constexpr const char* name = "rotation";
  // Rotations are written as Euler angles in degrees, like transforms.
  static void FromJson(glm::quat& v, const Json& j, LoadContext& context);
  static void Write(const glm::quat& v, Json& out);
};

// References name an object by its path in the file; a component reference takes
// the first component of that type on the object.
template <class T>
struct FieldTraits<Ref<T>> {
  static constexpr const char* name = "reference";
  static void FromJson(Ref<T>& v, const Json& j, LoadContext& context) {
    if (jsonio::IsNull(j)) {
      v.Reset();
      return;
    }
    if (!jsonio::IsString(j)) detail::ThrowType("an object path", j);
    std::string path = jsonio::AsString(j);
    Ref<T>* target = &v;
    context.ResolveLater(path, [target, path, &context](SceneObject* object) {
      *target = ResolveFrom(object);
      if (!*target) context.Error("reference \"" + path + "\" has no " + TargetKind());
    });
  }
  static void Write(const Ref<T>& v, Json& out);
  static void Remap(Ref<T>& v, const CopyMap& map) {
    if (T* object = v.Get()) v = Ref<T>(static_cast<T*>(map.Map(object)));
  }
  static Ref<T> ResolveFrom(SceneObject* object);
  static std::string TargetKind();
};

template <class V>
struct FieldTraits<std::vector<V>> {
  static constexpr const char* name = "list";
  static void FromJson(std::vector<V>& v, const Json& j, LoadContext& context) {
    if (!jsonio::IsArray(j)) detail::ThrowType("an array", j);
    v.clear();
    v.resize(jsonio::Size(j));
    for (size_t i = 0; i < v.size(); ++i) {
      try {
        FieldOpsFor<V>().fromJson(&v[i], jsonio::At(j, i), context);
      } catch (const FieldError& e) {
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
  }
  static void Write(const std::vector<V>& v, Json& out) {
    jsonio::SetArray(out);
    for (const V& item : v) FieldOpsFor<V>().write(&item, jsonio::Append(out));
  }
  static void Remap(std::vector<V>& v, const CopyMap& map) {
    for (V& item : v) FieldOpsFor<V>().remap(&item, map);
  }
};

// Bulk data shared between copies; never written to files.
template <class T>
struct FieldTraits<std::shared_ptr<const T>> {
  static constexpr const char* name = "shared data";
  static void FromJson(std::shared_ptr<const T>&, const Json&, LoadContext&) {
    throw FieldError("shared data cannot be loaded from a file");
  }
  static void Write(const std::shared_ptr<const T>& v, Json& out) {
    if (v) {
      jsonio::SetString(out, "<shared>");
    } else {
      jsonio::SetNull(out);
    }
  }
};

// Small records with their own Describe, kept by value (e.g. reward tables).
template <class R>
struct FieldTraits<R, std::enable_if_t<detail::Described<R> && std::is_class_v<R> && !detail::IsRef<R>::value &&
                                       !detail::IsVector<R>::value>> {
  static constexpr const char* name = "record";
  static const Fields& Description() { return detail::DescriptionOf(typeid(R), &R::Describe); }
  static void FromJson(R& v, const Json& j, LoadContext& context) {
    if (!jsonio::IsObject(j)) detail::ThrowType("an object", j);
    Description().Load(&v, j, context);
  }
  static void Write(const R& v, Json& out) { Description().DumpInto(&v, out); }
  static void Copy(R& d, const R& s) { Description().Copy(&d, &s); }
  static void Remap(R& v, const CopyMap& map) { Description().Remap(&v, map); }
};

template <class T>
concept HasRemap = requires(T& v, const CopyMap& m) {
  FieldTraits<T>::Remap(v, m);
};
template <class T>
concept HasCopy = requires(T& d, const T& s) {
  FieldTraits<T>::Copy(d, s);
};
// Traits that write through `Write(const V&, Json&)` work without the JSON header; older ones
// with `Json ToJson(const V&)` need <nlohmann/json.hpp> wherever a field of their type is described.
template <class T>
concept HasWrite = requires(const T& v, Json& out) {
  FieldTraits<T>::Write(v, out);
};

template <class V>
const FieldOps& FieldOpsFor() {
  static const FieldOps ops{
      FieldTraits<V>::name,
      [](void* field, const Json& value, LoadContext& context) {
        FieldTraits<V>::FromJson(*static_cast<V*>(field), value, context);
      },
      [](const void* field, Json& out) {
        if constexpr (HasWrite<V>) {
          FieldTraits<V>::Write(*static_cast<const V*>(field), out);
        } else {
          out = FieldTraits<V>::ToJson(*static_cast<const V*>(field));
        }
      },
      [](void* d, const void* s) {
        if constexpr (HasCopy<V>) {
          FieldTraits<V>::Copy(*static_cast<V*>(d), *static_cast<const V*>(s));
        } else {
          detail::CopyAssign<V>(d, s);
        }
      },
      [](void* field, const CopyMap& map) {
        if constexpr (HasRemap<V>) FieldTraits<V>::Remap(*static_cast<V*>(field), map);
      },
  };
  return ops;
}

}  // namespace engine
