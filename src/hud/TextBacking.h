#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace engine::ui {
class Text;
}

namespace moltarra {

// Shows the backing picture behind a HUD label (a banner, a plate) only while the label
// has something to say, so an empty message line leaves the road in view.
class TextBacking : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  engine::Ref<engine::ui::Text> label;

  void OnLateFrame() override;
};

}  // namespace moltarra
