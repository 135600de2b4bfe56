#pragma once
#include "platform/core/Component.h"

namespace engine {

// The ears of the game, usually on the active camera. Of the enabled listeners the
// one enabled last hears; switching cameras switches listeners.
class AudioListener : public Component {
 public:
  // The global output volume (0..1), as AudioSystem::SetVolume.
  static void SetVolume(float volume);
  static float volume();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
