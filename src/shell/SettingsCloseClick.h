#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

class MainManager;

// The settings popup's close button: back to the title.
class SettingsCloseClick : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  void OnStart() override;
  void OnClick();

 private:
  MainManager* m_MainManager = nullptr;
};

}  // namespace moltarra
