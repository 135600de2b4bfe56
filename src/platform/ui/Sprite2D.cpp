/*
 * Draws a named sprite, looking the name up in the sprite library when needed.
 */
#include "platform/ui/Sprite2D.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/UiBatch.h"

namespace engine::ui {

MOLTARRA_COMPONENT(Sprite2D);

void Sprite2D::Describe(Fields& f) {
  f.Add("spriteName", &Sprite2D::spriteName)
      .Add("imageType", &Sprite2D::imageType)
      .Add("fillMethod", &Sprite2D::fillMethod)
      .Add("fillOrigin", &Sprite2D::fillOrigin)
      .Add("fillAmount", &Sprite2D::fillAmount)
      .Add("fillClockwise", &Sprite2D::fillClockwise);
}

const SpriteFrame* Sprite2D::frame() {
  SpriteLibrary& library = SpriteLibrary::Get();
  // The found frame is reused until the name or the library's generation changes. The generation
  // matters because a reload destroys the frames, which would leave this pointer dangling.
  if (resolvedGeneration_ != library.generation() || resolvedName_ != spriteName) {
    resolvedName_ = spriteName;
    resolvedGeneration_ = library.generation();
    frame_ = spriteName.empty() ? nullptr : library.Find(spriteName);
  }
  return frame_;
}

glm::vec2 Sprite2D::naturalSize() {
  const SpriteFrame* f = frame();
  // With no name or a missing sprite there is no real size to report, so 32 by 32 is used.
  return f && !f->standIn ? glm::vec2(f->size) : glm::vec2(32.0f);
}

void Sprite2D::Emit(UiBatch& batch, const glm::mat4& toScreen, float alpha, float) {
  EmitSprite(batch, toScreen, localRect(), frame(), drawColor(alpha), fill());
}

}  // namespace engine::ui
