#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace engine {
class AudioSource;
}

namespace moltarra {

class MainManager;

// Plays the game's short sound effects by name, one-off sounds at a point, and switches
// the shell's music to the race music when a race starts.
class SoundManager : public engine::Component {
 public:
  // One entry of the sound table; several entries may share a name.
  struct GameSounds {
    std::string soundName;
    engine::AudioClip sound;
    static void Describe(engine::Fields& f);
  };

  // A sound played by name, kept for whoever wants to know what sounded when.
  struct PlayedSound {
    std::string name;
    double time = 0;
    bool sound2D = true;
    int clips = 0;  // table entries that sounded
  };

  static engine::Ref<SoundManager> instance;
  static SoundManager* Instance() { return instance.Get(); }

  static void Describe(engine::Fields& f);

  std::vector<GameSounds> gameSounds;
  engine::AudioClip backgroundMusic;
  engine::AudioClip titleMusic;
  float musicVolume = 0.5f;

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  // The player's volume from the garage's settings ("Sound", 0 to 1; full when never set or not a number).
  static float StoredVolume();
  // Sets the global output volume to the player's volume: at the start of the game, and
  // wherever the game turns the sound back up after silencing it.
  static void ApplyStoredVolume();

  // Switches the shell's music source to the race music.
  void StartGame();
  void PlaySound(std::string_view name, bool sound2D);
  void PlaySoundAtLocation(std::string_view name, const glm::vec3& location);
  // A fully positional one-shot at the level of the shell's sound-effects source.
  void PlayClip(const engine::AudioClip& clip, const glm::vec3& position, float volume);

  // The most recent sounds played by name, oldest first.
  const std::vector<PlayedSound>& playedSounds() const { return played_; }

 private:
  engine::AudioSource& OwnSource();
  void Remember(std::string_view name, bool sound2D, int clips);

  engine::Ref<MainManager> m_MainManager;
  std::vector<PlayedSound> played_;
};

}  // namespace moltarra
