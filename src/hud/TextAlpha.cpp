/*
 * Sets a label's alpha from the shared clock, so labels with equal fadeSpeed blink in step.
 */
#include "hud/TextAlpha.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/math/Numbers.h"
#include "platform/time/Time.h"
#include "platform/ui/Text.h"

namespace moltarra {

MOLTARRA_COMPONENT(TextAlpha);

void TextAlpha::Describe(engine::Fields& f) { f.Add("fadeSpeed", &TextAlpha::fadeSpeed); }

void TextAlpha::OnStart() { text = GetComponent<engine::ui::Text>(); }

void TextAlpha::OnFrame() {
  engine::ui::Text* label = text.Get();
  if (!label || !label->enabled() || label->text.empty()) return;
  const auto since = static_cast<float>(engine::Time::Current().time());
  // At fadeSpeed 2 the alpha is 0.5 after 0.25 seconds, 1 after 0.5 and 0 again after 1.
  label->color.w = engine::math::PingPong(since * fadeSpeed, 0.0f, 1.0f);
}

}  // namespace moltarra
