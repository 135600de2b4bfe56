#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

class MainManager;

// A switch knob of the settings popup: type 0 switches the music, any other value the
// sound effects. The knob sits right when on and left when off; each tap flips it and
// stores the switch at once.
class ToggleButton : public engine::Component {
 public:
  static constexpr float kOnX = 19;
  static constexpr float kOffX = -19;

  static void Describe(engine::Fields& f);

  engine::Ref<engine::SceneObject> toggleBg;
  int32_t type = 0;

  void OnStart() override;

  void UpdateButton();
  void ToggleMove();
  void MusicOn();
  void MusicOff();
  void SoundOn();
  void SoundOff();

 private:
  void ShowState(bool on);

  std::string ext = "en";
  MainManager* m_MainManager = nullptr;
};

}  // namespace moltarra
