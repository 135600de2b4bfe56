/*
 * Drives a looping skid sound whose volume follows the wheel's slip. The start-up code takes the
 * wheel and the active terrain's layer textures, and starts the sound silent. From then on a frame
 * takes one of two paths: with surface detection, a ray down from the wheel updates the current
 * texture, which picks the clip and slip limits from the surface list; without it, one fixed clip
 * and one pair of limits serve all ground. The current texture is kept between frames, so a frame
 * that finds no ground still has a surface to sound.
 */
#include "vehicles/Wheels.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Numbers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshSource.h"
#include "platform/render/Renderer.h"
#include "platform/time/Time.h"
#include "shell/MainManager.h"
#include "vehicles/Car_Controller.h"

namespace moltarra {

MOLTARRA_COMPONENT(Wheels);

void Wheels::SurfaceType::Describe(engine::Fields& f) {
  f.Add("surfaceName", &SurfaceType::surfaceName)
      .Add("texture", &SurfaceType::texture)
      .Add("skidSound", &SurfaceType::skidSound)
      .Add("sidewaySlipLimit", &SurfaceType::sidewaySlipLimit)
      .Add("forwardSlipLimit", &SurfaceType::forwardSlipLimit);
}

void Wheels::Describe(engine::Fields& f) {
  f.Add("useSurfaceDetection", &Wheels::useSurfaceDetection)
      .Add("meshSurfaceDetection", &Wheels::meshSurfaceDetection)
      .Add("skidAudioSource", &Wheels::skidAudioSource)
      .Add("surfaceTypes", &Wheels::surfaceTypes)
      .Add("_skidSound", &Wheels::_skidSound)
      .Add("sidewaySlipLimit", &Wheels::sidewaySlipLimit)
      .Add("forwardSlipLimit", &Wheels::forwardSlipLimit);
}

void Wheels::OnStart() {
  m_MainManager = MainManager::Instance();
  Initialize();
  GetTerrainInfo();
}

// Playback runs from the start at volume 0, and later code only raises or lowers the volume. With
// surface detection on, no clip is set here; EmitSkidParticles sets it once a surface matches.
void Wheels::Initialize() {
  _wc = GetComponent<engine::PhysicsWheel>();
  engine::AudioSource* source = skidAudioSource.Get();
  if (!source) return;
  source->positional = 1;
  source->loop = true;
  source->volume = 0;
  if (!useSurfaceDetection && _skidSound) source->clip = _skidSound;
  source->Play();
}

// Keeps the textures in layer order, so that the index from GetTerrainTexture picks the matching
// one. Without an active terrain the list stays empty.
void Wheels::GetTerrainInfo() {
  terrain = engine::Terrain::Active();
  splatPrototypes.clear();
  if (!terrain) return;
  for (const engine::TerrainLayer& layer : terrain->layers) splatPrototypes.push_back(layer.texture);
}

namespace {
bool SomeoneListens() { return engine::Engine::Current().heard(); }
}  // namespace

// The ground under the wheel only chooses the skid sound: with nobody listening (headless
// races), the wheel looks for neither.
void Wheels::OnFrame() {
  if (!SomeoneListens()) return;
  if (useSurfaceDetection) {
    SurfaceDetection();
  } else {
    NonSurfaceDetection();
  }
}

// ---- finding the ground --------------------------------------------------------------

bool Wheels::CastDown(engine::RayHit& result) const {
  if (!_wc) return false;
  // Starting 0.1 above the node keeps the ray from beginning at or under the ground. With a radius
  // of 0.3 it is 0.5 long and ends 0.4 below the node, 0.1 past the tyre.
  glm::vec3 origin = node().position() + glm::vec3(0, 0.1f, 0);
  // The vehicle's own body is never the ground under its wheel.
  return engine::PhysicsWorld::Current().CastRay(origin, {0, -1, 0}, _wc->radius + 0.2f,
                                                 engine::PhysicsWorld::DefaultRayLayers(), _wc->body(), result);
}

void Wheels::SurfaceDetection() {
  // A miss, or an object with neither terrain nor renderer, leaves the current texture as it was.
  if (CastDown(hit) && hit.object) {
    if (hit.object->GetComponent<engine::Terrain>()) {
      int layer = GetTerrainTexture(node().position());
      if (layer >= 0 && layer < static_cast<int>(splatPrototypes.size())) {
        currentTexture = splatPrototypes[static_cast<size_t>(layer)];
      }
    } else if (auto* renderer = hit.object->GetComponent<engine::Renderer>()) {
      if (meshSurfaceDetection == MeshSurfaceDetection::MultipleMaterial) {
        currentTexture = GetSurfaceTexture();
      } else {
        engine::MaterialPtr material = renderer->firstMaterial();
        currentTexture = material ? material->texture : nullptr;
      }
    }
  }
  if (engine::AudioSource* source = skidAudioSource.Get(); source && !source->isPlaying()) source->Play();
  EmitSkidParticles();
}

std::vector<float> Wheels::GetTextureMix(const glm::vec3& worldPos) const {
  if (!terrain) return {};
  return terrain->MixWeightsAt(worldPos);
}

// Index of the largest weight; on a tie the lower index stays. Weights 0.2, 0.5, 0.3 give 1, and
// an empty mix gives 0, which the caller checks against the layer list.
int Wheels::GetTerrainTexture(const glm::vec3& worldPos) const {
  std::vector<float> mix = GetTextureMix(worldPos);
  int best = 0;
  for (size_t i = 1; i < mix.size(); ++i) {
    if (mix[i] > mix[static_cast<size_t>(best)]) best = static_cast<int>(i);
  }
  return best;
}

engine::TexturePtr Wheels::GetSurfaceTexture() {
  engine::RayHit below;
  if (!CastDown(below) || !below.object) return nullptr;
  auto* renderer = below.object->GetComponent<engine::Renderer>();
  auto* source = below.object->GetComponent<engine::MeshSource>();
  if (!renderer) return nullptr;
  if (!source || !source->mesh() || below.triangleIndex < 0) return currentTexture;
  int total = 0;
  const auto& subMeshes = source->mesh()->subMeshes;
  for (size_t i = 0; i < subMeshes.size(); ++i) {
    total += static_cast<int>(subMeshes[i].indices.size() / 3);
    // The running total finds the sub-mesh holding the hit triangle. With 30 and 60 indices the
    // totals are 10 and 30, so triangle 9 falls in the first and triangle 10 in the second.
    if (total > below.triangleIndex) {
      const auto& materials = renderer->materials();
      if (i >= materials.size() || !materials[i]) return nullptr;
      return materials[i]->texture;
    }
  }
  // A collider mesh with more triangles than the drawn one: the ground is unknown,
  // so the wheel keeps the surface it last knew.
  return currentTexture;
}

// ---- the skid sound ------------------------------------------------------------------

bool Wheels::HardBraking() const {
  engine::Node* root = node().root();
  auto* car = root ? root->object().GetComponent<Car_Controller>() : nullptr;
  return car && car->controllable && _wc && _wc->brakeTorque > 1000;
}

// Lowers the volume by the frame time, so the fade takes equally long at any frame rate; the clamp
// stops it at 0.
void Wheels::FadeOut(engine::AudioSource& source) const {
  source.volume = engine::math::Saturate(source.volume - engine::Time::Current().frameTime());
}

void Wheels::EmitSkidParticles() {
  engine::AudioSource* source = skidAudioSource.Get();
  if (!source || !_wc) return;
  for (const SurfaceType& surface : surfaceTypes) {
    if (surface.texture != currentTexture) continue;
    if (surface.skidSound && !(source->clip == surface.skidSound)) {
      // The new clip needs its own Play call to be heard.
      source->clip = surface.skidSound;
      source->Play();
    }
    _wc->ReadGround(wheelHit);
    float sideways = std::abs(wheelHit.sidewaysSlip);
    float forward = std::abs(wheelHit.forwardSlip);
    // Either slip reaching its limit is enough, and hard braking counts even without slip.
    bool skidding = sideways >= surface.sidewaySlipLimit || forward >= surface.forwardSlipLimit || HardBraking();
    if (skidding) {
      // The added 0.5 makes a skid from braking alone audible at half volume; slips summing to 0.5
      // or more give full volume.
      source->volume = engine::math::Saturate(sideways + forward + 0.5f);
    } else {
      FadeOut(*source);
    }
    vehicle::MuteWhenEffectsOff(m_MainManager.Get(), source);
  }
}

void Wheels::NonSurfaceDetection() {
  engine::AudioSource* source = skidAudioSource.Get();
  if (!source || !_wc) return;
  _wc->ReadGround(wheelHit);
  float sideways = std::abs(wheelHit.sidewaysSlip);
  float forward = std::abs(wheelHit.forwardSlip);
  if (sideways >= sidewaySlipLimit || forward >= forwardSlipLimit) {
    source->volume = engine::math::Saturate(sideways + forward);
  } else {
    FadeOut(*source);
  }
  // Runs after the volume is chosen, since a later assignment would override the muting.
  vehicle::MuteWhenEffectsOff(m_MainManager.Get(), source);
}

}  // namespace moltarra
