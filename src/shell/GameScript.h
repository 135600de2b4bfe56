#pragma once
#include <string>
#include <string_view>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace moltarra {

class MainManager;

// The title scene's script: before the first frame it binds the shell singleton to the
// scene's objects by name, localizes the texts and artwork, applies the stored music
// and sound switches and shows the title. Next and Prev step the rider and bike look.
class GameScript : public engine::Component {
 public:
  static constexpr int kLooks = 5;

  static void Describe(engine::Fields& f);

  engine::AudioClip WinSound;
  engine::AudioClip FailSound;

  void OnStart() override;
  // Notes in the log when the title has been on screen for a frame and takes input.
  void OnFrame() override;

  void Next();
  void Prev();
  void DoLocalization();
  void CheckSound();

  // The language code of the knob and share artwork: "ja", "tr" or "en".
  static std::string_view LanguageCode(std::string_view language);

 private:
  void BindTitleObjects();
  void ShowLook();
  void SwapArtwork(const std::string& language, const std::string& code);

  MainManager* m_MainManager = nullptr;
  int titleFrames_ = 0;
};

}  // namespace moltarra
