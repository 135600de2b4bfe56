/*
 * Switches a backing picture on or off by whether its label's text is empty.
 */
#include "hud/TextBacking.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace moltarra {

MOLTARRA_COMPONENT(TextBacking);

void TextBacking::Describe(engine::Fields& f) { f.Add("label", &TextBacking::label); }

void TextBacking::OnLateFrame() {
  auto* backing = GetComponent<engine::ui::UiImage>();
  // Without a label the picture keeps the state it had.
  if (!backing || !label) return;
  backing->SetEnabled(!label->text.empty());
}

}  // namespace moltarra
