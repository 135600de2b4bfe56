/*
 * Keeps the text of an entry field and mirrors it into a label and a placeholder. Typing and
 * deleting both end in SetText, which applies the limit and fires the change event. Focus changes
 * go through SetFocused, which fires the end event once focus is lost.
 */
#include "platform/ui/InputField.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Utf8.h"

namespace engine::ui {

MOLTARRA_COMPONENT(InputField);

void InputField::Describe(Fields& f) {
  f.Add("text", &InputField::text)
      .Add("textComponent", &InputField::textComponent)
      .Add("placeholder", &InputField::placeholder)
      .Add("characterLimit", &InputField::characterLimit);
}

void InputField::SetText(std::string_view value) {
  // Built apart from text, so value may be a view into text itself. Whole UTF-8 characters are
  // counted, not bytes: with a limit of 3, the fourth character is dropped.
  std::string limited;
  for (size_t pos = 0, count = 0; pos < value.size(); ++count) {
    if (characterLimit > 0 && static_cast<int>(count) >= characterLimit) break;
    const size_t begin = pos;
    utf8::Next(value, pos);
    limited.append(value.substr(begin, pos - begin));
  }
  if (limited == text) return;
  text = std::move(limited);
  UpdateDisplay();
  onValueChanged.Fire(text);
}

void InputField::Insert(std::string_view utf8Text) {
  std::string filtered;
  for (char c : utf8Text) {
    // Dropping single bytes cannot split a character, since the bytes of a multi-byte UTF-8
    // sequence are all 0x80 or above.
    if (c != '\n' && c != '\r' && c != '\t') filtered.push_back(c);
  }
  SetText(text + filtered);
}

void InputField::Backspace() {
  if (text.empty()) return;
  std::string shorter = text;
  utf8::PopBack(shorter);
  SetText(shorter);
}

void InputField::OnPointerClick(const PointerEvent&) {
  if (IsInteractable()) UiSystem::Current().Focus(this);
}

void InputField::SetFocused(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  UpdateDisplay();
  if (!focused_) onEndEdit.Fire(text);
}

void InputField::OnDisable() {
  UiControl::OnDisable();
  if (focused_) UiSystem::Current().Focus(nullptr);
}

void InputField::OnLateFrame() {
  UiControl::OnLateFrame();
  UpdateDisplay();
}

void InputField::UpdateDisplay() {
  if (Text* label = textComponent.Get()) {
    if (focused_) {
      // Skips the rewrite when the label already reads text plus caret, as this runs in each late
      // frame.
      if (label->text.size() != text.size() + 1 || label->text.compare(0, text.size(), text) != 0 ||
          label->text.back() != '|') {
        label->text = text + "|";
      }
    } else {
      label->SetText(text);
    }
  }
  if (SceneObject* hint = placeholder.Get()) {
    const bool show = text.empty() && !focused_;
    if (hint->activeOwn() != show) hint->SetActive(show);
  }
}

}  // namespace engine::ui
