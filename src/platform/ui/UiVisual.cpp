/*
 * Describes the fields shared by canvas visuals and, on creation, adds a UiPlacement where the
 * object has none, so that placement() finds one.
 */
#include "platform/ui/UiVisual.h"

#include "platform/core/ComponentRegistry.h"

#include "platform/ui/UiPlacement.h"

namespace engine::ui {

MOLTARRA_COMPONENT_BASE(UiVisual);

void UiVisual::Describe(Fields& f) {
  f.Add("color", &UiVisual::color).Add("catchesPointer", &UiVisual::catchesPointer);
}

void UiVisual::OnCreate() {
  if (!GetComponent<UiPlacement>()) object().AddComponent<UiPlacement>();
}

UiPlacement* UiVisual::placement() { return GetComponent<UiPlacement>(); }

}  // namespace engine::ui
