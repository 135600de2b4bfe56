#pragma once
#include <vector>

#include "platform/ui/UiControl.h"

namespace engine::ui {

// A push button: a click (press and release over it) calls the listeners added in code
// and then the operations set up in the scene (onClickCalls), while interactable.
class Button : public UiControl {
 public:
  UiEvent<> onClick;
  std::vector<UiCall> onClickCalls;

  static void Describe(Fields& f);

  void OnPointerClick(const PointerEvent& event) override;
  // Fires the click as if the player had clicked (does nothing when not interactable).
  void Press();
};

}  // namespace engine::ui
