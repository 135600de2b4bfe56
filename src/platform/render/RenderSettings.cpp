/*
 * Keeps a scene's ambient light and fog as a component and hands them to the renderer as a plain
 * Environment. Enabled settings join the render system's list, and each collected frame copies the
 * values of the one at its front.
 */
#include "platform/render/RenderSettings.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/render/RenderSystem.h"

namespace engine {

void RenderSettings::Describe(Fields& f) {
  f.Add("ambientColor", &RenderSettings::ambientColor)
      .Add("ambientIntensity", &RenderSettings::ambientIntensity)
      .Add("fogMode", &RenderSettings::fogMode)
      .Add("fogColor", &RenderSettings::fogColor)
      .Add("fogStart", &RenderSettings::fogStart)
      .Add("fogEnd", &RenderSettings::fogEnd)
      .Add("fogDensity", &RenderSettings::fogDensity);
}

Environment RenderSettings::environment() const {
  // Filled by position, so the order must match Environment's members; swapped floats would still
  // compile.
  return {ambientColor, ambientIntensity, fogMode, fogColor, fogStart, fogEnd, fogDensity};
}

void RenderSettings::OnEnable() { RenderSystem::Current().Add(*this); }

void RenderSettings::OnDisable() {
  // Existing() makes no render system just to leave it.
  if (RenderSystem* system = RenderSystem::Existing()) system->Remove(*this);
}

// Asked every frame: the settings join the render system rather than be searched for
// among every component of the scenes.
Environment RenderSettings::Current() {
  const RenderSystem* system = RenderSystem::Existing();
  // When the front one leaves, the next to have joined takes over.
  if (system && !system->renderSettings().empty()) return system->renderSettings().front()->environment();
  return {};
}

MOLTARRA_COMPONENT(RenderSettings);

}  // namespace engine
