#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

class MainManager;

// The title's start button: hides the title, shows the race view and starts the race.
class StartClick : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  void OnStart() override;
  void OnClick();

 private:
  MainManager* m_MainManager = nullptr;
};

}  // namespace moltarra
