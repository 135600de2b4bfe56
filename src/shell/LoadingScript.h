#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace engine {
class Coroutine;
}

namespace moltarra {

// A plain loading screen: the picture "loading" in the device's language while "Game"
// loads in the background, with the progress in the log.
class LoadingScript : public engine::Component {
 public:
  static void Describe(engine::Fields&) {}

  void OnStart() override;

 private:
  engine::Coroutine LoadGame();
};

}  // namespace moltarra
