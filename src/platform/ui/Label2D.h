#pragma once
#include <string>

#include "platform/ui/TextCache.h"
#include "platform/ui/Widget2D.h"

namespace engine::ui {

// A text label of the toolkit. With a width (and height) set it wraps in that box;
// otherwise the text sits at the node, placed by its alignment (Center: centred).
class Label2D : public Widget2D {
 public:
  std::string text;
  std::string font = "DejaVuSans";
  int fontSize = 24;
  TextAlign alignment = TextAlign::Center;
  float lineSpacing = 1.0f;

  static void Describe(Fields& f);

  void SetText(std::string_view value) {
    if (text != value) text.assign(value.data(), value.size());
  }

  glm::vec2 naturalSize() override;
  UiRect localRect() override;
  void Emit(UiBatch& batch, const glm::mat4& toScreen, float alpha, float pixelsPerUnit) override;
  void UpdateLayout(float pixelsPerUnit);
  const TextCache& cache() const { return cache_; }

 private:
  bool boxed() const { return width > 0 && height > 0; }
  TextCache cache_;
  float pixelsPerUnit_ = 1.0f;
};

}  // namespace engine::ui
