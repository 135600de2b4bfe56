#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Fields.h"

namespace engine {

class Component;

// A registered component class: its name, how to make one, and its field description.
struct ComponentType {
  std::string name;
  std::type_index type;
  std::function<std::unique_ptr<Component>()> create;
  Fields fields;
};

class ComponentRegistry {
 public:
  static ComponentRegistry& Get();
  const ComponentType& Register(ComponentType type);
  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(std::type_index type) const;
  std::vector<std::string> Names() const;

 private:
  std::unordered_map<std::string, std::unique_ptr<ComponentType>> byName_;
  std::unordered_map<std::type_index, ComponentType*> byType_;
};

namespace detail {
template <class T>
concept DescribedComponent = requires(Fields& f) { T::Describe(f); };

template <class T>
struct ComponentRegistrar {
  explicit ComponentRegistrar(const char* name) {
    ComponentType type{name, std::type_index(typeid(T)), [] { return std::unique_ptr<Component>(new T()); }, {}};
    if constexpr (DescribedComponent<T>) T::Describe(type.fields);
    ComponentRegistry::Get().Register(std::move(type));
  }
};
}  // namespace detail

// In the component's source file: MOLTARRA_COMPONENT(RaceManager);
// The class may have `static void Describe(engine::Fields&)` listing its designer fields.
#define MOLTARRA_COMPONENT_NAMED(Class, Name) \
  static const ::engine::detail::ComponentRegistrar<Class> moltarraRegistrar_##Name(#Name)
#define MOLTARRA_COMPONENT(Class) MOLTARRA_COMPONENT_NAMED(Class, Class)

}  // namespace engine
