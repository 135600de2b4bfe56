/*
 * Turns taps on the messages into read marks and keeps two badge sprites in step with the unread
 * count. TapPanel calls Tapped with the name of the object hit and then UpdateBadge on the same
 * press, so a count lowered here reaches the badge at once. Showing, hiding and fading the panel
 * are left to the base class.
 */
#include "shell/Messages.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/ui/Sprite2D.h"

namespace moltarra {

MOLTARRA_COMPONENT(Messages);

namespace {

void SetBadgeSprite(const engine::Ref<engine::SceneObject>& badge, const char* sprite) {
  if (auto* picture = badge ? badge->GetComponent<engine::ui::Sprite2D>() : nullptr) picture->SetSprite(sprite);
}

}  // namespace

void Messages::Describe(engine::Fields& f) {
  f.Add("heartDim", &Messages::heartDim)
      .Add("conisDim", &Messages::conisDim)
      .Add("heartNormal", &Messages::heartNormal)
      .Add("coinsNormal", &Messages::coinsNormal)
      .Add("list01Dim", &Messages::list01Dim)
      .Add("list01Normal", &Messages::list01Normal)
      .Add("list02Dim", &Messages::list02Dim)
      .Add("list02Normal", &Messages::list02Normal)
      .Add("alramImageIn", &Messages::alramImageIn)
      .Add("alramImageOut", &Messages::alramImageOut);
}

// Matches on part of the name, so a prefix or suffix does no harm; the first branch that fits
// wins, and other names do nothing.
void Messages::Tapped(std::string_view name) {
  if (name.find("heart_normal") != std::string_view::npos) {
    SetShown(heartNormal, false);
    SetShown(heartDim, true);
    SetShown(list01Normal, false);
    SetShown(list01Dim, true);
    --alramTime;
  } else if (name.find("conis_normal") != std::string_view::npos) {
    SetShown(conisDim, true);
    SetShown(coinsNormal, false);
    SetShown(list02Dim, true);
    SetShown(list02Normal, false);
    --alramTime;
  } else if (name.find("button_back") != std::string_view::npos) {
    ClosePanel();
  } else if (name.find("menu03_message") != std::string_view::npos) {
    OpenPanel();
  }
}

void Messages::UpdateBadge() {
  // At the starting count of 2 neither branch runs and the scene's own sprites stand; going to 1
  // swaps them, going to 0 removes both objects.
  if (alramTime == 0) {
    if (alramImageIn) engine::Destroy(alramImageIn.Get());
    if (alramImageOut) engine::Destroy(alramImageOut.Get());
  } else if (alramTime == 1) {
    SetBadgeSprite(alramImageIn, "count_01@sprite");
    SetBadgeSprite(alramImageOut, "message_alram_01@sprite");
  }
}

}  // namespace moltarra
