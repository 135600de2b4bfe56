#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Fields.h"

namespace engine {

class Component;

// Which side of the program a component class belongs to: the engine's own (renderers,
// colliders, bodies, sources, UI widgets) or the game's.
enum class ComponentSide { Engine, Game };

// A registered component class: its name, how to make one, and its field description.
// `fields` holds the class's own fields and, added by the registry, those of every described
// class it derives from.
// The per-step hooks a class overrides (a scene runs each hook only for the classes that have it).
enum StepHook : uint8_t { kFixedStepHook = 1, kFrameHook = 2, kLateFrameHook = 4, kEveryStepHook = 7 };

struct ComponentType {
  std::string name;
  std::type_index type;
  std::function<std::unique_ptr<Component>()> create;
  Fields fields;
  ComponentSide side = ComponentSide::Game;
  void (*throwPointer)() = nullptr;                     // throws a null pointer of the class
  bool (*catchesPointer)(void (*thrower)()) = nullptr;  // true when a thrown pointer converts to this class
  uint8_t stepHooks = kEveryStepHook;
};

class ComponentRegistry {
 public:
  static ComponentRegistry& Get();
  const ComponentType& Register(ComponentType type);
  // A class that is never made by itself (an abstract base) but whose fields its subclasses share.
  void RegisterBase(ComponentType type);
  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(std::type_index type) const;
  std::vector<std::string> Names() const;

 private:
  void InheritFields() const;

  std::unordered_map<std::string, std::unique_ptr<ComponentType>> byName_;
  std::unordered_map<std::type_index, ComponentType*> byType_;
  std::vector<std::unique_ptr<ComponentType>> bases_;
  // Each class's own description, before the inherited fields were added.
  std::unordered_map<std::type_index, Fields> own_;
  mutable bool inherited_ = true;
};

namespace detail {
template <class T>
concept DescribedComponent = requires(Fields& f) {
  T::Describe(f);
};

// The engine's sources are built with MOLTARRA_ENGINE_SIDE; everything else is the game's.
namespace {
#ifdef MOLTARRA_ENGINE_SIDE
constexpr ComponentSide kRegisteringSide = ComponentSide::Engine;
#else
constexpr ComponentSide kRegisteringSide = ComponentSide::Game;
#endif
}  // namespace

// A hook counts as overridden unless the class plainly inherits Component's own (one it
// cannot even name, being private, counts as overridden).
template <class T>
constexpr uint8_t StepHooksOf() {
  uint8_t hooks = 0;
  if (!requires { requires std::is_same_v<decltype(&T::OnFixedStep), void (Component::*)()>; }) hooks |= kFixedStepHook;
  if (!requires { requires std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>; }) hooks |= kFrameHook;
  if (!requires { requires std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>; }) hooks |= kLateFrameHook;
  return hooks;
}

// Which registered classes a class derives from is found by throwing a null pointer of the
// class and catching it as a pointer to each other class: no object has to be made.
template <class T>
ComponentType TypeOf(const char* name, ComponentSide side) {
  ComponentType type{name, std::type_index(typeid(T)), nullptr, {}, side, nullptr, nullptr};
  if constexpr (!std::is_abstract_v<T>) type.create = [] { return std::unique_ptr<Component>(new T()); };
  if constexpr (DescribedComponent<T>) T::Describe(type.fields);
  type.stepHooks = StepHooksOf<T>();
  type.throwPointer = [] { throw static_cast<T*>(nullptr); };
  type.catchesPointer = [](void (*thrower)()) {
    try {
      thrower();
    } catch (T*) {
      return true;
    } catch (...) {
      return false;
    }
    return false;
  };
  return type;
}

template <class T>
struct ComponentRegistrar {
  ComponentRegistrar(const char* name, ComponentSide side) { ComponentRegistry::Get().Register(TypeOf<T>(name, side)); }
};

template <class T>
struct ComponentBaseRegistrar {
  ComponentBaseRegistrar(const char* name, ComponentSide side) {
    ComponentRegistry::Get().RegisterBase(TypeOf<T>(name, side));
  }
};
}  // namespace detail

// In the component's source file: MOLTARRA_COMPONENT(RaceManager);
// The class may have `static void Describe(engine::Fields&)` listing its designer fields; it
// lists only its own: the fields of the registered classes it derives from are added to them.
#define MOLTARRA_COMPONENT_NAMED(Class, Name)                                        \
  static const ::engine::detail::ComponentRegistrar<Class> moltarraRegistrar_##Name( \
      #Name, ::engine::detail::kRegisteringSide)
#define MOLTARRA_COMPONENT(Class) MOLTARRA_COMPONENT_NAMED(Class, Class)
// For a base class that is never placed by itself (Collider, UiVisual): its described fields
// reach every registered class derived from it.
#define MOLTARRA_COMPONENT_BASE(Class)                                                        \
  static const ::engine::detail::ComponentBaseRegistrar<Class> moltarraBaseRegistrar_##Class( \
      #Class, ::engine::detail::kRegisteringSide)

}  // namespace engine
