#include "platform/core/ComponentRegistry.h"

#include <algorithm>
#include <spdlog/spdlog.h>

namespace engine {

ComponentRegistry& ComponentRegistry::Get() {
  static ComponentRegistry registry;
  return registry;
}

const ComponentType& ComponentRegistry::Register(ComponentType type) {
  auto owned = std::make_unique<ComponentType>(std::move(type));
  ComponentType* raw = owned.get();
  if (byName_.count(raw->name)) spdlog::error("Component type \"{}\" registered twice", raw->name);
  byType_.insert_or_assign(raw->type, raw);
  byName_[raw->name] = std::move(owned);
  return *raw;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, type] : byName_) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace engine
