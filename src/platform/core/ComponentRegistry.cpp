/*
 * Keeps the table of component classes, looked up by name or by C++ type, and merges inherited
 * field descriptions into them. Registering a class only stores its own description and marks the
 * merge as stale; the next Find does the merging, so a subclass may register before its base.
 */
#include "platform/core/ComponentRegistry.h"

#include <spdlog/spdlog.h>
#include <algorithm>

namespace engine {

ComponentRegistry& ComponentRegistry::Get() {
  static ComponentRegistry registry;
  return registry;
}

const ComponentType& ComponentRegistry::Register(ComponentType type) {
  auto owned = std::make_unique<ComponentType>(std::move(type));
  ComponentType* raw = owned.get();
  if (byName_.count(raw->name)) spdlog::error("Component type \"{}\" registered twice", raw->name);
  own_.insert_or_assign(raw->type, raw->fields);
  byType_.insert_or_assign(raw->type, raw);
  byName_[raw->name] = std::move(owned);
  inherited_ = false;
  return *raw;
}

void ComponentRegistry::RegisterBase(ComponentType type) {
  own_.insert_or_assign(type.type, type.fields);
  // Bases go into their own list, so neither Find nor Names reports them; they only lend their
  // fields to the merge.
  bases_.push_back(std::make_unique<ComponentType>(std::move(type)));
  inherited_ = false;
}

// Every registered class gets the fields of each described class it derives from, once by
// name (a subclass that still lists its base's fields itself keeps one of each).
void ComponentRegistry::InheritFields() const {
  if (inherited_) return;
  inherited_ = true;
  std::vector<const ComponentType*> described;
  for (const auto& [name, type] : byName_) described.push_back(type.get());
  for (const auto& base : bases_) described.push_back(base.get());
  for (const auto& [name, type] : byName_) {
    // Starts from the class's own description rather than the merged one, so repeating the merge
    // after a later registration gives the same result.
    Fields fields = own_.at(type->type);
    for (const ComponentType* base : described) {
      if (base == type.get() || !base->catchesPointer || !type->throwPointer) continue;
      // With C deriving from B and B from A, C catches as both, so taking each base's own fields
      // is enough to reach the whole chain.
      if (base->catchesPointer(type->throwPointer)) fields.AddMissing(own_.at(base->type));
    }
    type->fields = std::move(fields);
  }
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  InheritFields();
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
  InheritFields();
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, type] : byName_) names.push_back(name);
  // The map has no defined order, so sorting makes the list repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace engine
