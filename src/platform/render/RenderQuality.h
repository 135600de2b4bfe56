#pragma once
#include <optional>
#include <string_view>

namespace engine {

// How much the renderer draws. High is the full look (the screenshots'); medium and low
// give up what a player misses least on a slow machine, so low still reads as the same
// game. Medium keeps the full picture and the shadows near the camera (with harder edges)
// but drops the surfaces' shine and part of the particles and small far-away things; low gives up the
// shadows and draws the 3D view with fewer pixels (scaled up under the full-size HUD).
// Scaling is kept for low alone: copying the smaller picture into the window costs about
// as much as a fifth fewer pixels save, so a mild scale is no cheaper than full size.
enum class RenderQuality { Low, Medium, High };

struct QualitySettings {
  bool shadows = true;
  int shadowResolutionLimit = 4096;  // texels along the shadow map's side at most
  float shadowDistanceShare = 1.0f;  // of each light's shadow distance
  bool smoothShadowEdges = true;     // filtered shadow lookups (else one depth compared)
  bool specular = true;              // the sun's highlight on shiny surfaces
  float particleShare = 1.0f;        // of the live particles drawn
  // Things that cover less than this share of the view's height are not drawn
  // (a 720-pixel view: 0.002 is under 1.5 pixels).
  float smallestVisibleShare = 0.001f;
  // The share of the window's width and height the cameras draw at; below 1 their
  // picture is scaled up under the overlays, which keep the window's full size.
  float renderScale = 1.0f;

  static QualitySettings For(RenderQuality quality);
};

std::string_view QualityName(RenderQuality quality);  // "low", "medium", "high"
std::optional<RenderQuality> ParseQuality(std::string_view name);

}  // namespace engine
