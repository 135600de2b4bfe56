/*
 * Keeps a root in the current UiSystem's list for as long as it is enabled.
 */
#include "platform/ui/UiRoot.h"

#include "platform/ui/UiSystem.h"

namespace engine::ui {

void UiRoot::OnEnable() { UiSystem::Current().AddRoot(*this); }
void UiRoot::OnDisable() { UiSystem::Current().RemoveRoot(*this); }

}  // namespace engine::ui
