/*
 * Sends pointer clicks through Press(), so its interactable check guards clicks and direct calls
 * from code alike.
 */
#include "platform/ui/Button.h"

#include "platform/core/ComponentRegistry.h"

namespace engine::ui {

MOLTARRA_COMPONENT(Button);

void Button::Describe(Fields& f) { f.Add("onClickCalls", &Button::onClickCalls); }

void Button::OnPointerClick(const PointerEvent&) { Press(); }

void Button::Press() {
  if (!IsInteractable()) return;
  onClick.Fire();
  RunCalls(onClickCalls);
}

}  // namespace engine::ui
