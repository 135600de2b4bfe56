#pragma once
#include "platform/ui/UiImage.h"

namespace engine::ui {

// A background for a group of widgets: an image that starts as a translucent white
// rectangle and blocks the pointer from what lies behind it.
class Panel : public UiImage {
 public:
  Panel() { color = {1.0f, 1.0f, 1.0f, 0.39f}; }
  static void Describe(Fields&) {}  // a panel is an image by another name
};

}  // namespace engine::ui
