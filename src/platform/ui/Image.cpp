/*
 * Draws a sprite into the element's rectangle, looking its frame up by name and keeping the result
 * between draws.
 */
#include "platform/ui/Image.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/UiBatch.h"

namespace engine::ui {

MOLTARRA_COMPONENT(Image);

void Image::Describe(Fields& f) {
  DescribeGraphic(f);
  f.Add("sprite", &Image::sprite)
      .Add("imageType", &Image::imageType)
      .Add("fillMethod", &Image::fillMethod)
      .Add("fillOrigin", &Image::fillOrigin)
      .Add("fillAmount", &Image::fillAmount)
      .Add("fillClockwise", &Image::fillClockwise);
}

const SpriteFrame* Image::frame() {
  SpriteLibrary& library = SpriteLibrary::Get();
  // Looks up again when the name or the library's generation changes; until then even a null
  // result is kept, so an unknown name costs no search per draw.
  if (resolvedGeneration_ != library.generation() || resolvedName_ != sprite) {
    resolvedName_ = sprite;
    resolvedGeneration_ = library.generation();
    frame_ = sprite.empty() ? nullptr : library.Find(sprite);
  }
  return frame_;
}

void Image::Emit(UiBatch& batch, const glm::mat4& toScreen, const UiRect& rect, float) {
  EmitSprite(batch, toScreen, rect, frame(), drawColor(), fill());
}

}  // namespace engine::ui
