/*
 * Feeds the values that shape a frame into one running hash, in a fixed order: cameras, draws,
 * terrains, particles, lights, environment. Pointers tell objects apart, while versions and field
 * values reveal changes made to an object that keeps its address. The hash depends on order, so
 * the same draws listed differently give another signature.
 */
#include "platform/render/FrameSignature.h"

#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/Terrain.h"
#include "platform/render/Texture.h"

namespace engine {

namespace {

void SignCamera(FrameSignature& s, const Camera& camera) {
  s.Add(&camera);
  s.Add(camera.viewMatrix());
  s.Add(camera.depth);
  s.Add(camera.fieldOfView);
  s.Add(camera.nearPlane);
  s.Add(camera.farPlane);
  s.Add(camera.clear);
  s.Add(camera.backgroundColor);
  s.Add(camera.rect);
  s.Add(camera.orthographic);
  s.Add(camera.orthographicSize);
  s.Add(camera.drawLayers);
  s.Add(camera.simpleView);
}

void SignMaterial(FrameSignature& s, const Material* material) {
  s.Add(material);
  // The null pointer itself has been added by now, so a draw without a material still differs from
  // one with.
  if (!material) return;
  s.Add(material->color);
  s.Add(material->texture.get());
  // The version shows new contents in a texture whose address stays the same.
  s.Add(material->texture ? material->texture->version() : 0);
  s.Add(material->textureScale);
  s.Add(material->textureOffset);
  s.Add(material->renderMode);
  s.Add(material->lit);
  s.Add(material->doubleSided);
  s.Add(material->alphaCutoff);
  s.Add(material->emission);
  s.Add(material->specular);
  s.Add(material->shininess);
}

// `rowsSigned`: the part matrices that the draw before already added (the draws of one
// packed mesh, one per material, share them).
void SignDraw(FrameSignature& s, const DrawItem& item, const glm::vec4* rowsSigned) {
  s.Add(item.mesh);
  s.Add(item.mesh ? item.mesh->version() : 0);
  s.Add(item.subMesh);
  SignMaterial(s, item.material);
  s.Add(item.model);
  s.Add(item.layer);
  s.Add(item.castShadows);
  s.Add(item.receiveShadows);
  s.Add(item.partRows);
  s.Add(item.partCount);
  // The matrices can be rewritten in place behind the same pointer, so their contents are hashed
  // too: three vec4 rows a part, which makes 96 bytes for two parts.
  if (item.partRows && item.partRows != rowsSigned)
    s.AddBytes(item.partRows, sizeof(glm::vec4) * 3 * static_cast<size_t>(item.partCount));
}

void SignLight(FrameSignature& s, const Light& light) {
  s.Add(&light);
  s.Add(light.node().localToWorld());
  s.Add(light.lightType);
  s.Add(light.color);
  s.Add(light.intensity);
  s.Add(light.range);
  s.Add(light.shadows);
  s.Add(light.shadowStrength);
  s.Add(light.shadowDistance);
  s.Add(light.shadowResolution);
  s.Add(light.shadowBias);
}

void SignEnvironment(FrameSignature& s, const Environment& environment) {
  s.Add(environment.ambientColor);
  s.Add(environment.ambientIntensity);
  s.Add(environment.fogMode);
  s.Add(environment.fogColor);
  s.Add(environment.fogStart);
  s.Add(environment.fogEnd);
  s.Add(environment.fogDensity);
}

}  // namespace

void SignScene(FrameSignature& s, const SceneFrame& frame, const std::vector<Camera*>& cameras) {
  // Static, so the count carries on from call to call and a value once added does not come back in
  // a later frame.
  static uint64_t particleFrames = 0;
  for (const Camera* camera : cameras) SignCamera(s, *camera);
  // The count marks where the draws end and the terrains begin in the stream of values.
  s.Add(frame.draws.items().size());
  const glm::vec4* rowsSigned = nullptr;
  for (const DrawItem& item : frame.draws.items()) {
    SignDraw(s, item, rowsSigned);
    // Just the previous draw's rows are remembered, so draws sharing rows save work when they are
    // adjacent; rows met again later are hashed again, which costs time but stays correct.
    rowsSigned = item.partRows;
  }
  for (const Terrain* terrain : frame.terrains) {
    s.Add(terrain);
    s.Add(terrain->data().get());
    s.Add(terrain->node().localToWorld());
  }
  for (const ParticleEmitter* emitter : frame.emitters) {
    // An emitter without live particles adds nothing, so a scene whose smoke has died away can
    // match its previous frame again.
    if (emitter->particleCount() > 0) s.Add(++particleFrames);  // particles move every frame
  }
  for (const Light* light : frame.lights) SignLight(s, *light);
  SignEnvironment(s, frame.environment);
}

}  // namespace engine
