#pragma once
#include "platform/ui/Image.h"

namespace engine::ui {

// A background for a group of widgets: an image that starts as a translucent white
// rectangle and blocks the pointer from what lies behind it.
class Panel : public Image {
 public:
  Panel() { color = {1.0f, 1.0f, 1.0f, 0.39f}; }
  static void Describe(Fields& f) { Image::Describe(f); }
};

}  // namespace engine::ui
