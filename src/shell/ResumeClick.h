#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

class MainManager;

// The pause overlay's play button: the race goes on.
class ResumeClick : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  void OnStart() override;
  void OnFrame() override;
  void OnClick();

 private:
  MainManager* m_MainManager = nullptr;
};

}  // namespace moltarra
