#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

// A button action that leaves for another scene: the garage's way back to the title, and
// the title's way into the garage.
class SceneButton : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  std::string sceneName;

  void OnClick();
};

}  // namespace moltarra
