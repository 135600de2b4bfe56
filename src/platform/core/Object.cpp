/*
 * Gives each live object a slot in the shared handle table, reusing freed slots first. Slot 0
 * exists from the start and is never handed out, so index 0 can mean empty.
 */
#include "platform/core/Object.h"

namespace engine {

std::vector<HandleTable::Slot> HandleTable::slots_(1);
std::vector<uint32_t> HandleTable::freeSlots_;

Object::Object() {
  auto& slots = HandleTable::slots_;
  auto& freeSlots = HandleTable::freeSlots_;
  if (!freeSlots.empty()) {
    handleIndex_ = freeSlots.back();
    freeSlots.pop_back();
  } else {
    handleIndex_ = static_cast<uint32_t>(slots.size());
    slots.emplace_back();
  }
  slots[handleIndex_].object = this;
  handleGeneration_ = slots[handleIndex_].generation;
}

Object::~Object() {
  auto& slot = HandleTable::slots_[handleIndex_];
  slot.object = nullptr;
  // Changed before the slot can be reused, so old handles do not match the next object there.
  ++slot.generation;
  HandleTable::freeSlots_.push_back(handleIndex_);
}

}  // namespace engine
