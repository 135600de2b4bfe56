#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace engine::ui {
class Text;
}

namespace moltarra {

// Makes the HUD label on the same object blink: while it shows something, its alpha rises
// from 0 to 1 in 1 / fadeSpeed seconds and falls back as fast, over and over.
class TextAlpha : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  float fadeSpeed = 2;

  void OnStart() override;
  void OnFrame() override;

 private:
  engine::Ref<engine::ui::Text> text;
};

}  // namespace moltarra
