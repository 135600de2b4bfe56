#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

class MainManager;

// The leaderboard button: shows the leaderboard, or the alert when it cannot be shown.
class ScoreClick : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  void OnStart() override;
  void OnClick();

 private:
  MainManager* m_MainManager = nullptr;
};

}  // namespace moltarra
