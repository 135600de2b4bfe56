#pragma once
#include <string>

#include "platform/ui/SpriteAtlas.h"
#include "platform/ui/Widget2D.h"

namespace engine::ui {

// A sprite of the toolkit, by sprite name from the atlases, drawn whole or filled.
class Sprite2D : public Widget2D {
 public:
  std::string spriteName;
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1.0f;
  bool fillClockwise = true;

  static void Describe(Fields& f);

  void SetSprite(std::string name) { spriteName = std::move(name); }
  // The frame drawn: null for a plain rectangle (no name), the stand-in when missing.
  const SpriteFrame* frame();
  FillSettings fill() const { return {imageType, fillMethod, fillOrigin, fillAmount, fillClockwise}; }

  glm::vec2 naturalSize() override;
  void Emit(UiBatch& batch, const glm::mat4& toScreen, float alpha, float pixelsPerUnit) override;

 private:
  std::string resolvedName_;
  uint64_t resolvedGeneration_ = 0;
  const SpriteFrame* frame_ = nullptr;
};

}  // namespace engine::ui
