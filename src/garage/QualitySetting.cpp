/*
 * Steps the render quality from the garage's buttons and shows the level in force as a translated
 * word. A step reads the current level, limits the new one, gives it to the renderer if there is
 * one, stores it and then redraws the label from what Current reports. Without a renderer Current
 * reads the stored level, so the store has to be written before the label is redrawn.
 */
#include "garage/QualitySetting.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "garage/MenuManager.h"
#include "garage/MenuText.h"
#include "platform/app/QualityChooser.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/device/Device.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Text.h"

namespace moltarra {

MOLTARRA_COMPONENT(QualitySetting);

void QualitySetting::Describe(engine::Fields& f) {
  f.Add("qualityText", &QualitySetting::qualityText)
      .Op("LowerQuality", &QualitySetting::LowerQuality)
      .Op("RaiseQuality", &QualitySetting::RaiseQuality);
}

void QualitySetting::OnStart() { Show(); }

engine::RenderQuality QualitySetting::Current() {
  if (engine::RenderSystem* renderer = engine::RenderSystem::Existing()) return renderer->quality();
  return engine::QualityChooser::StoredQuality().value_or(engine::RenderQuality::High);
}

void QualitySetting::StepQuality(int step) {
  if (auto* menu = GetComponent<MenuManager>()) menu->PlayButtonSFX();
  // A step down from Low stays at Low and a step up from High stays at High, though the level is
  // still applied and stored again. The limits rely on the enum's values rising from Low to High.
  const int level = std::clamp(static_cast<int>(Current()) + step, static_cast<int>(engine::RenderQuality::Low),
                               static_cast<int>(engine::RenderQuality::High));
  const auto quality = static_cast<engine::RenderQuality>(level);
  if (engine::RenderSystem* renderer = engine::RenderSystem::Existing()) renderer->SetQuality(quality);
  engine::QualityChooser::KeepQuality(quality);
  spdlog::info("Render quality set to {}", engine::QualityName(quality));
  Show();
}

void QualitySetting::Show() {
  if (!qualityText) return;
  std::string name(engine::QualityName(Current()));
  // The table holds the levels as LOW, MEDIUM and HIGH, so the name is put in capitals before the
  // lookup. The lambda takes unsigned char because toupper is undefined for negative values other
  // than EOF.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  qualityText->SetText(MenuText::Translate(name, engine::Device::DeviceLanguage()));
}

}  // namespace moltarra
