#pragma once
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/physics/PhysicsWheel.h"
#include "platform/physics/RayHit.h"
#include "platform/render/Terrain.h"
#include "platform/render/Texture.h"

namespace moltarra {

class MainManager;

// A wheel's skid sound: finds the ground texture under the wheel (a terrain's heaviest
// layer or the material of the mesh below), looks it up in the surface kinds and
// sounds the skid from the wheel's slip by that kind's limits.
// While the game cannot be heard (no sound card, no capture) it does nothing.
class Wheels : public engine::Component {
 public:
  enum class MeshSurfaceDetection { SingleMaterial = 0, MultipleMaterial = 1 };

  // One kind of ground and how it sounds.
  struct SurfaceType {
    std::string surfaceName;
    engine::TexturePtr texture;
    engine::AudioClip skidSound;
    float sidewaySlipLimit = 0;
    float forwardSlipLimit = 0;
    static void Describe(engine::Fields& f);
  };

  static void Describe(engine::Fields& f);

  bool useSurfaceDetection = true;
  MeshSurfaceDetection meshSurfaceDetection = MeshSurfaceDetection::SingleMaterial;
  engine::Ref<engine::AudioSource> skidAudioSource;
  std::vector<SurfaceType> surfaceTypes;
  engine::AudioClip _skidSound;
  float sidewaySlipLimit = 0;
  float forwardSlipLimit = 0;

  void OnStart() override;
  void OnFrame() override;

  void Initialize();
  void GetTerrainInfo();
  void SurfaceDetection();
  void NonSurfaceDetection();
  engine::TexturePtr GetSurfaceTexture();
  int GetTerrainTexture(const glm::vec3& worldPos) const;
  std::vector<float> GetTextureMix(const glm::vec3& worldPos) const;
  void EmitSkidParticles();

  // The ground texture last found under the wheel while the game could be heard.
  const engine::TexturePtr& currentGround() const { return currentTexture; }

 private:
  bool CastDown(engine::RayHit& result) const;
  bool HardBraking() const;
  void FadeOut(engine::AudioSource& source) const;

  engine::Ref<engine::PhysicsWheel> _wc;
  engine::GroundContact wheelHit;
  engine::Ref<engine::Terrain> terrain;
  std::vector<engine::TexturePtr> splatPrototypes;
  engine::RayHit hit;
  engine::TexturePtr currentTexture;
  engine::Ref<MainManager> m_MainManager;
};

}  // namespace moltarra

MOLTARRA_ENUM_NAMES(moltarra::Wheels::MeshSurfaceDetection, "SingleMaterial", "MultipleMaterial");
