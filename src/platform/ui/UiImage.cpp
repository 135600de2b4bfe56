/*
 * Draws a named sprite, or a solid colour when the name is empty, by passing its frame, colour and
 * fill settings to EmitSprite.
 */
#include "platform/ui/UiImage.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/UiBatch.h"

namespace engine::ui {

MOLTARRA_COMPONENT(UiImage);

void UiImage::Describe(Fields& f) {
  f.Add("sprite", &UiImage::sprite)
      .Add("imageType", &UiImage::imageType)
      .Add("fillMethod", &UiImage::fillMethod)
      .Add("fillOrigin", &UiImage::fillOrigin)
      .Add("fillAmount", &UiImage::fillAmount)
      .Add("fillClockwise", &UiImage::fillClockwise);
}

const SpriteFrame* UiImage::frame() {
  SpriteLibrary& library = SpriteLibrary::Get();
  // The lookup is repeated only when the name or the library's generation changes. The generation
  // check keeps a frame pointer from an earlier generation from being reused.
  if (resolvedGeneration_ != library.generation() || resolvedName_ != sprite) {
    resolvedName_ = sprite;
    resolvedGeneration_ = library.generation();
    frame_ = sprite.empty() ? nullptr : library.Find(sprite);
  }
  return frame_;
}

void UiImage::Emit(UiBatch& batch, const glm::mat4& toScreen, const UiRect& rect, float) {
  EmitSprite(batch, toScreen, rect, frame(), drawColor(), fill());
}

}  // namespace engine::ui
