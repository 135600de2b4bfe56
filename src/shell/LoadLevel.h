#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

// Jumps between the menu layout scenes, one button each.
class LoadLevel : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  void LoadPlay();
  void LoadStage();
  // Also starts game time again, in case the jump is made from a paused game.
  void LoadTitle();
  void LoadEndpopup();
  void LoadAnimation();
};

}  // namespace moltarra
