/*
 * Loads, dumps, copies and remaps the described fields of an object whose type is known only
 * through its description. For each field, access turns the owner's address into the field's
 * address and the field's ops do the typed work there. Nested records come back through the same
 * methods with a cached description, and the jsonio functions keep the full JSON header out of
 * Fields.h.
 */
#include "platform/core/Fields.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <typeindex>

#include "platform/math/Rotation.h"

namespace engine {

namespace jsonio {
bool IsNull(const Json& j) { return j.is_null(); }
bool IsBool(const Json& j) { return j.is_boolean(); }
bool IsNumber(const Json& j) { return j.is_number(); }
bool IsInteger(const Json& j) { return j.is_number_integer(); }
bool IsUnsigned(const Json& j) { return j.is_number_unsigned(); }
bool IsString(const Json& j) { return j.is_string(); }
bool IsArray(const Json& j) { return j.is_array(); }
bool IsObject(const Json& j) { return j.is_object(); }
size_t Size(const Json& j) { return j.size(); }
// An index past the end throws a Json exception, which Load reports as an error of the field.
const Json& At(const Json& j, size_t index) { return j.at(index); }
bool AsBool(const Json& j) { return j.get<bool>(); }
double AsDouble(const Json& j) { return j.get<double>(); }
int64_t AsInteger(const Json& j) { return j.get<int64_t>(); }
uint64_t AsUnsigned(const Json& j) { return j.get<uint64_t>(); }
std::string AsString(const Json& j) { return j.get<std::string>(); }

void SetNull(Json& out) { out = nullptr; }
void SetBool(Json& out, bool value) { out = value; }
void SetDouble(Json& out, double value) { out = value; }
void SetInteger(Json& out, int64_t value) { out = value; }
void SetUnsigned(Json& out, uint64_t value) { out = value; }
void SetString(Json& out, std::string_view value) { out = std::string(value); }
void SetArray(Json& out) { out = Json::array(); }
Json& Append(Json& array) {
  array.push_back(nullptr);
  // The reference holds only until the next Append, which may move the array's elements.
  return array.back();
}
}  // namespace jsonio

Json FieldOps::toJson(const void* field) const {
  Json out;
  write(field, out);
  return out;
}

const FieldInfo* Fields::Find(std::string_view name) const {
  for (const auto& field : fields_) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

// Entries already here win over those of the same name, which lets a subclass override its base's
// field. What is added goes to the end, so the class's own fields stay first.
void Fields::AddMissing(const Fields& other) {
  for (const auto& field : other.fields_) {
    if (!Find(field.name)) fields_.push_back(field);
  }
  for (const auto& op : other.operations_) {
    if (!FindOperation(op.name)) operations_.push_back(op);
  }
}

const OperationInfo* Fields::FindOperation(std::string_view name) const {
  for (const auto& op : operations_) {
    if (op.name == name) return &op;
  }
  return nullptr;
}

// Only keys present in the JSON are touched, so absent fields keep their current values. A bad
// value is reported and the loop goes on with the next key. The input must be a JSON object, since
// key() throws on elements of other kinds and is called outside the try.
void Fields::Load(void* owner, const Json& object, LoadContext& context, bool reportUnknown) const {
  for (auto it = object.begin(); it != object.end(); ++it) {
    const FieldInfo* field = Find(it.key());
    if (!field) {
      if (reportUnknown) context.Error("unknown field \"" + it.key() + "\"");
      continue;
    }
    try {
      field->ops->fromJson(field->access(owner), it.value(), context);
    } catch (const FieldError& e) {
      context.Error("field \"" + field->name + "\": " + e.what());
    } catch (const Json::exception& e) {
      context.Error("field \"" + field->name + "\": " + e.what());
    }
  }
}

Json Fields::Dump(const void* owner) const {
  Json out;
  DumpInto(owner, out);
  return out;
}

void Fields::DumpInto(const void* owner, Json& out) const {
  // Set first so that a class with no fields gives {} and not null.
  out = Json::object();
  // The cast is needed because access takes a mutable address; write only reads through it.
  for (const auto& field : fields_) field.ops->write(field.access(const_cast<void*>(owner)), out[field.name]);
}

void Fields::Copy(void* destination, const void* source) const {
  for (const auto& field : fields_) field.ops->copy(field.access(destination), field.access(const_cast<void*>(source)));
}

void Fields::Remap(void* owner, const CopyMap& map) const {
  // Field types without a Remap of their own do nothing here; references and containers of them
  // are pointed at the copies.
  for (const auto& field : fields_) field.ops->remap(field.access(owner), map);
}

void FieldTraits<glm::quat>::FromJson(glm::quat& v, const Json& j, LoadContext& context) {
  glm::vec3 euler;
  // Throws on a bad array before v is assigned, so the old rotation stays.
  FieldTraits<glm::vec3>::FromJson(euler, j, context);
  v = math::Euler(euler);
}

void FieldTraits<glm::quat>::Write(const glm::quat& v, Json& out) {
  FieldTraits<glm::vec3>::Write(math::ToEuler(v), out);
}

namespace detail {

// Builds messages such as "expected a boolean, found number 3".
void ThrowType(const char* expected, const Json& value) {
  throw FieldError(std::string("expected ") + expected + ", found " + value.type_name() + " " + ShortDump(value));
}

std::string ShortDump(const Json& value) {
  constexpr size_t kLongest = 60;
  // Large containers are judged by element count before dumping, so a huge array is not turned
  // into text just to be cut.
  if (value.is_structured() && value.size() > kLongest) return value.is_array() ? "[...]" : "{...}";
  // Invalid UTF-8 is replaced, as the default handler would throw while an error is being
  // reported.
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  if (text.size() > kLongest) text = text.substr(0, kLongest) + "...";
  return text;
}

// The description is built on the first request for a type and kept; entries are never removed, so
// the returned reference stays valid.
const Fields& DescriptionOf(const std::type_info& type, void (*describe)(Fields&)) {
  static std::unordered_map<std::type_index, std::unique_ptr<Fields>> cache;
  auto& slot = cache[std::type_index(type)];
  if (!slot) {
    slot = std::make_unique<Fields>();
    describe(*slot);
  }
  return *slot;
}

}  // namespace detail
}  // namespace engine
