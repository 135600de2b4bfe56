/*
 * Lists a light's fields by name for the component system, and keeps the light registered with the
 * render system between OnEnable and OnDisable.
 */
#include "platform/render/Light.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/render/RenderSystem.h"

namespace engine {

void Light::Describe(Fields& f) {
  f.Add("lightType", &Light::lightType)
      .Add("color", &Light::color)
      .Add("intensity", &Light::intensity)
      .Add("range", &Light::range)
      .Add("shadows", &Light::shadows)
      .Add("shadowStrength", &Light::shadowStrength)
      .Add("shadowDistance", &Light::shadowDistance)
      .Add("shadowResolution", &Light::shadowResolution)
      .Add("shadowBias", &Light::shadowBias);
}

void Light::OnEnable() { RenderSystem::Current().Add(*this); }

void Light::OnDisable() {
  // With no render system left, there is nothing to unregister from.
  if (RenderSystem* system = RenderSystem::Existing()) system->Remove(*this);
}

MOLTARRA_COMPONENT(Light);

}  // namespace engine
