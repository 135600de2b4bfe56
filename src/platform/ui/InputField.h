#pragma once
#include <string>
#include <string_view>

#include "platform/ui/UiControl.h"

namespace engine::ui {

class Text;

// A one-line text entry. A click focuses it; typed text goes to the focused field until
// Enter, Escape or a click elsewhere ends the edit. The text component shows the text
// (with a caret while focused); the placeholder object shows while it is empty.
class InputField : public UiControl {
 public:
  std::string text;
  Ref<Text> textComponent;
  Ref<SceneObject> placeholder;
  int characterLimit = 0;  // 0: no limit, else at most this many characters
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;

  static void Describe(Fields& f);

  void SetText(std::string_view value);
  bool isFocused() const { return focused_; }

  void OnPointerClick(const PointerEvent& event) override;
  void OnLateFrame() override;
  void OnDisable() override;

  // Called by the UI system.
  void Insert(std::string_view utf8);
  void Backspace();
  void SetFocused(bool focused);

 private:
  void UpdateDisplay();
  bool focused_ = false;
};

}  // namespace engine::ui
