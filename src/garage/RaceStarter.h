#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

// In a track scene loaded from the garage the player has already asked for the race: on
// the scene's first frame this presses the title's start button (hiding the title and
// starting the race as the button does), or starts the race itself where there is none.
// The scene's title set-up starts the title at the first rider look; the race keeps the look
// the player chose on the title before going to the garage.
class RaceStarter : public engine::Component {
 public:
  static void Describe(engine::Fields&) {}

  void OnCreate() override;
  void OnFrame() override;

 private:
  bool done_ = false;
  int chosenLook_ = 0;
};

}  // namespace moltarra
