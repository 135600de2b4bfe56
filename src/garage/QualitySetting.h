#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/render/RenderQuality.h"

namespace engine::ui {
class Text;
}

namespace moltarra {

// The garage's render quality row: low, medium or high, applied at once and kept for the
// next start, so a quality the first start measured on a busy moment can be changed.
// Sits beside the menu manager, whose buttons call it by name.
class QualitySetting : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  engine::Ref<engine::ui::Text> qualityText;

  void OnStart() override;
  void LowerQuality() { StepQuality(-1); }
  void RaiseQuality() { StepQuality(1); }
  void StepQuality(int step);

  // The quality the game draws at; without a window, the stored one (else high).
  static engine::RenderQuality Current();

 private:
  void Show();
};

}  // namespace moltarra
