#pragma once
#include <string>

#include "platform/ui/SpriteAtlas.h"
#include "platform/ui/UiVisual.h"

namespace engine::ui {

// A picture (a sprite by name, or a solid colour when the name is empty), drawn whole
// or filled partially: horizontally, vertically or radially by fillAmount (0..1).
class UiImage : public UiVisual {
 public:
  std::string sprite;
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1.0f;
  bool fillClockwise = true;

  static void Describe(Fields& f);

  void SetSprite(std::string name) { sprite = std::move(name); }
  // The frame drawn: null for a solid colour, the stand-in for a missing sprite.
  const SpriteFrame* frame();
  FillSettings fill() const { return {imageType, fillMethod, fillOrigin, fillAmount, fillClockwise}; }

  void Emit(UiBatch& batch, const glm::mat4& toScreen, const UiRect& rect, float pixelsPerUnit) override;

 private:
  std::string resolvedName_;
  uint64_t resolvedGeneration_ = 0;
  const SpriteFrame* frame_ = nullptr;
};

}  // namespace engine::ui
