#pragma once
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/services/ShareSheet.h"

namespace moltarra {

class MainManager;

// The result card's share button: shares a picture of the screen with the localized
// sentence that carries the race time and the game's store link.
class ShareClick : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  void OnStart() override;
  void OnClick();
  void ShareScreenShotOnSocialNetwork();
  void FinishedSharing(engine::services::ShareResult _result);

  // The sentence: every "[POINT]" replaced by the time, then every "[LINK]" by the link.
  static std::string ShareText(std::string_view sentence, std::string_view time, std::string_view link);

 private:
  MainManager* m_MainManager = nullptr;
};

}  // namespace moltarra
