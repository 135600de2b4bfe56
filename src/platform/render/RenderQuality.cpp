/*
 * Turns a quality level into the numbers the renderer works with, and converts levels to their
 * names and back.
 */
#include "platform/render/RenderQuality.h"

namespace engine {

QualitySettings QualitySettings::For(RenderQuality quality) {
  QualitySettings settings;
  switch (quality) {
    case RenderQuality::High:
      // High keeps the defaults written in QualitySettings, so changing those changes High.
      break;
    case RenderQuality::Medium:
      settings.shadowResolutionLimit = 1024;
      settings.shadowDistanceShare = 0.5f;
      settings.particleShare = 0.5f;
      settings.smoothShadowEdges = false;
      settings.specular = false;
      settings.smallestVisibleShare = 0.003f;
      break;
    case RenderQuality::Low:
      settings.shadows = false;
      settings.specular = false;
      settings.particleShare = 0.34f;
      settings.smallestVisibleShare = 0.006f;
      // A 1280x720 window gives a 768x432 picture, 0.6 * 0.6 = 36% of the pixels.
      settings.renderScale = 0.6f;
      break;
  }
  return settings;
}

std::string_view QualityName(RenderQuality quality) {
  switch (quality) {
    case RenderQuality::Low:
      return "low";
    case RenderQuality::Medium:
      return "medium";
    case RenderQuality::High:
      // High leaves the switch, so a value outside the enum is also named "high".
      break;
  }
  return "high";
}

std::optional<RenderQuality> ParseQuality(std::string_view name) {
  for (RenderQuality quality : {RenderQuality::Low, RenderQuality::Medium, RenderQuality::High}) {
    // The match is exact: "low" gives Low, while "Low" and an empty name give nullopt.
    if (name == QualityName(quality)) return quality;
  }
  return std::nullopt;
}

}  // namespace engine
