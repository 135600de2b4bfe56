#include "platform/core/Fields.h"

#include <mutex>
#include <typeindex>

#include "platform/math/Rotation.h"

namespace engine {

const FieldInfo* Fields::Find(std::string_view name) const {
  for (const auto& field : fields_) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

const OperationInfo* Fields::FindOperation(std::string_view name) const {
  for (const auto& op : operations_) {
    if (op.name == name) return &op;
  }
  return nullptr;
}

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
  Json out = Json::object();
  for (const auto& field : fields_) out[field.name] = field.ops->toJson(field.access(const_cast<void*>(owner)));
  return out;
}

void Fields::Copy(void* destination, const void* source) const {
  for (const auto& field : fields_) field.ops->copy(field.access(destination), field.access(const_cast<void*>(source)));
}

void Fields::Remap(void* owner, const CopyMap& map) const {
  for (const auto& field : fields_) field.ops->remap(field.access(owner), map);
}

void FieldTraits<glm::quat>::FromJson(glm::quat& v, const Json& j, LoadContext& context) {
  glm::vec3 euler;
  FieldTraits<glm::vec3>::FromJson(euler, j, context);
  v = math::Euler(euler);
}

Json FieldTraits<glm::quat>::ToJson(const glm::quat& v) { return FieldTraits<glm::vec3>::ToJson(math::ToEuler(v)); }

namespace detail {

void ThrowType(const char* expected, const Json& value) {
  throw FieldError(std::string("expected ") + expected + ", found " + value.type_name() + " " + value.dump());
}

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
