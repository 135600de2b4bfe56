#pragma once
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace engine {
class AudioSource;
}

namespace moltarra {

// The garage's music: it plays from the start when the title's music switch is on (or was
// never touched) and stays silent when the player switched the music off.
class MenuMusic : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  engine::Ref<engine::AudioSource> musicSource;
  float volume = 0.5f;

  void OnStart() override;

  // The title's music switch as stored: on unless "MUSIC" holds anything but 1.
  static bool MusicSwitchedOn();
};

}  // namespace moltarra
