/*
 * Reacts to taps, told apart by the tapped object's name, by swapping normal objects for dimmed
 * ones and opening or closing the panel. Each achievement tap also lowers alramTime, and
 * UpdateBadge turns that count into the state of the menu badge.
 */
#include "shell/Achivement.h"

#include <spdlog/spdlog.h>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/ui/Sprite2D.h"

namespace moltarra {

MOLTARRA_COMPONENT(Achivement);

void Achivement::Describe(engine::Fields& f) {
  f.Add("heartNormal", &Achivement::heartNormal)
      .Add("heartDim", &Achivement::heartDim)
      .Add("coinsNormal", &Achivement::coinsNormal)
      .Add("conisDim", &Achivement::conisDim)
      .Add("progress_02", &Achivement::progress_02)
      .Add("progress_02_dim", &Achivement::progress_02_dim)
      .Add("progress_03", &Achivement::progress_03)
      .Add("progress_03_dim", &Achivement::progress_03_dim)
      .Add("alramImageOut", &Achivement::alramImageOut);
}

// Names are matched by substring and the first match wins, so a name containing both "heart_btn"
// and "coins_btn" counts as the heart.
void Achivement::Tapped(std::string_view name) {
  if (name.find("heart_btn") != std::string_view::npos) {
    SetShown(heartNormal, false);
    SetShown(heartDim, true);
    SetShown(progress_02, false);
    SetShown(progress_02_dim, true);
    --alramTime;
  } else if (name.find("coins_btn") != std::string_view::npos) {
    spdlog::info("coins");
    SetShown(conisDim, true);
    SetShown(coinsNormal, false);
    SetShown(progress_03, false);
    SetShown(progress_03_dim, true);
    --alramTime;
  } else if (name.find("Btn_back") != std::string_view::npos) {
    ClosePanel();
  } else if (name.find("menu04_achivement") != std::string_view::npos) {
    OpenPanel();
  }
}

// At 1 the badge gets another sprite and at 0 it is destroyed; other counts leave it alone. The
// reference is tested first because the badge may be unset.
void Achivement::UpdateBadge() {
  if (alramTime == 0 && alramImageOut) {
    engine::Destroy(alramImageOut.Get());
  } else if (alramTime == 1 && alramImageOut) {
    if (auto* badge = alramImageOut->GetComponent<engine::ui::Sprite2D>())
      badge->SetSprite("achivement_alram_01@sprite");
  }
}

}  // namespace moltarra
