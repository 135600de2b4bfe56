#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

class MainManager;

// The second restart button (end popup): the same as RestartClick.
class RestartClick2 : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  void OnStart() override;
  void OnClick();

 private:
  MainManager* m_MainManager = nullptr;
};

}  // namespace moltarra
