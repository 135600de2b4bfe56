#include "platform/render/RenderSettings.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"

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
  return {ambientColor, ambientIntensity, fogMode, fogColor, fogStart, fogEnd, fogDensity};
}

Environment RenderSettings::Current() {
  if (Engine::HasCurrent()) {
    for (RenderSettings* settings : FindComponents<RenderSettings>()) {
      if (settings->isLive()) return settings->environment();
    }
  }
  return {};
}

MOLTARRA_COMPONENT(RenderSettings);

}  // namespace engine
