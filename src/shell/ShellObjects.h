#pragma once
#include <initializer_list>

#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace moltarra {

// Shows or hides several of the shell's bound objects; unbound ones are skipped.
inline void SetShown(std::initializer_list<engine::Ref<engine::SceneObject>> objects, bool shown) {
  for (const auto& object : objects) {
    if (object) object->SetActive(shown);
  }
}

}  // namespace moltarra
