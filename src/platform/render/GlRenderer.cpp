#include "platform/render/GlRenderer.h"

#include <epoxy/gl.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Node.h"
#include "platform/render/Camera.h"
#include "platform/render/GpuHandle.h"
#include "platform/render/GpuResources.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/Shaders.h"
#include "platform/render/Terrain.h"
#include "platform/time/Time.h"

namespace engine {

namespace {

// Texture units.
constexpr int kMainUnit = 0;
constexpr int kShadowUnit = 1;
constexpr int kMixUnit = 2;
constexpr int kLayerUnit = 3;  // 3..6

constexpr float kShadowBackReach = 100.0f;  // metres towards the sun that casters are looked for
// A simple view (the minimap's) leaves out what covers under a hundredth of its height.
constexpr float kPlainSmallestShare = 0.01f;
// Meshes that cover less than this share of the view's height (from their centre out, about
// 29 pixels of a 720-pixel view) are drawn in their coarser version where they have one:
// there the coarser outline lies within a pixel of the full one.
constexpr float kCoarseShare = 0.08f;
// Under this share (about 7 pixels) they take the coarser version's coarser one, whose
// outline lies within a pixel there too.
constexpr float kCoarsestShare = 0.02f;
// A coarser round shape's outline lies within this share of its bounding radius of the full
// shape's, and the coarsest one's within the second; in the shadow map each serves wherever
// that is under a texel.
constexpr float kCoarseOutlineError = 0.05f;
constexpr float kCoarsestOutlineError = 0.14f;
// Terrain chunks farther than this many grid cells are drawn with every second sample
// inside: there a cell covers a few pixels, and the gentle ground hardly changes its outline.
constexpr float kTerrainCoarseCells = 24.0f;
// A simple view's picture is drawn anew every this many frames, and no sooner than this many
// seconds after the last (about 30 times a second: a map needs no more, however fast the
// frames come), and forgotten once its camera has not drawn for this many frames.
constexpr uint64_t kInsetRefreshFrames = 2;
constexpr double kInsetRefreshSeconds = 0.03;
constexpr uint64_t kInsetForgetFrames = 120;

// A software rasteriser (Mesa's llvmpipe) bins a whole batch of commands on the calling
// thread and only starts its shading threads when the batch is flushed. Handing it work
// every twenty thousand triangles lets them shade one part while the next is binned; each
// flush costs the calling thread work of its own, so the parts are not made smaller. A GPU
// needs no such help, and on a tiling one a flush in mid-frame costs a store and reload
// of every tile, so this is for software rasterisers only.
constexpr int kTrianglesPerFlush = 20000;

bool IsSoftwareRasteriser() {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!renderer) return false;
  std::string name(renderer);
  for (const char* software : {"llvmpipe", "softpipe", "SwiftShader", "swrast"}) {
    if (name.find(software) != std::string::npos) return true;
  }
  return false;
}

// Features of the surface shader (see Shaders.cpp).
enum Feature : uint32_t {
  kLit = 1u << 0,
  kTextured = 1u << 1,
  kCutout = 1u << 2,
  kShadows = 1u << 3,
  kSpecular = 1u << 4,
  kTerrain = 1u << 5,
  kVertexColors = 1u << 10,
  kParts = 1u << 13,
  kFogShift = 6,           // 2 bits: the fog mode
  kPointShift = 8,         // 2 bits: point lights in use
  kTerrainLayerShift = 11  // 2 bits: a terrain's ground layers, less one
};

// The vertex shaders, each after the shared part that places a vertex.
const char* SurfaceVertexSource() {
  static const std::string source = std::string(shaders::kModelVertex) + shaders::kSurfaceVertex;
  return source.c_str();
}

const char* DepthVertexSource() {
  static const std::string source = std::string(shaders::kModelVertex) + shaders::kDepthVertex;
  return source.c_str();
}

std::string PartsDefines() { return "#define PARTS\n#define MAX_PARTS " + std::to_string(kMaxDrawParts) + "\n"; }

bool PackedFromParts(const Mesh* mesh) {
  return mesh && !mesh->vertexParts.empty() && mesh->vertexParts.size() == mesh->vertices.size();
}

std::string DefinesFor(uint32_t features) {
  std::string defines;
  auto define = [&](uint32_t bit, const char* name) {
    if (features & bit) defines += std::string("#define ") + name + "\n";
  };
  define(kLit, "LIT");
  define(kTextured, "TEXTURED");
  define(kCutout, "CUTOUT");
  define(kShadows, "SHADOWS");
  define(kSpecular, "SPECULAR");
  define(kTerrain, "TERRAIN");
  define(kVertexColors, "VERTEX_COLORS");
  if (features & kParts) defines += PartsDefines();
  static const char* const kFogs[] = {nullptr, "FOG_LINEAR", "FOG_EXP", "FOG_EXP2"};
  if (uint32_t fog = (features >> kFogShift) & 3u) defines += std::string("#define ") + kFogs[fog] + "\n";
  if (uint32_t points = (features >> kPointShift) & 3u)
    defines += "#define POINT_LIGHTS " + std::to_string(points) + "\n";
  if (features & kTerrain)
    defines += "#define TERRAIN_LAYERS " + std::to_string(((features >> kTerrainLayerShift) & 3u) + 1) + "\n";
  return defines;
}

// The six planes of a view volume, from its view-projection matrix.
class Frustum {
 public:
  explicit Frustum(const glm::mat4& m) {
    glm::mat4 t = glm::transpose(m);
    planes_ = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  }
  bool Intersects(const Bounds& box) const {
    if (box.empty()) return true;  // unknown extent: draw it
    glm::vec3 c = box.center(), e = box.extents();
    for (const glm::vec4& p : planes_) {
      float reach = e.x * std::abs(p.x) + e.y * std::abs(p.y) + e.z * std::abs(p.z);
      if (glm::dot(glm::vec3(p), c) + p.w + reach < 0.0f) return false;
    }
    return true;
  }
  // Whether the box, pushed any distance along `direction`, meets the volume: the planes
  // that such a push crosses from outside to inside cannot rule it out.
  bool IntersectsSwept(const Bounds& box, const glm::vec3& direction) const {
    if (box.empty()) return true;
    glm::vec3 c = box.center(), e = box.extents();
    for (const glm::vec4& p : planes_) {
      if (glm::dot(glm::vec3(p), direction) > 0.0f) continue;
      float reach = e.x * std::abs(p.x) + e.y * std::abs(p.y) + e.z * std::abs(p.z);
      if (glm::dot(glm::vec3(p), c) + p.w + reach < 0.0f) return false;
    }
    return true;
  }

 private:
  std::array<glm::vec4, 6> planes_;
};

Bounds ItemBounds(const DrawItem& item) {
  if (item.partRows) return item.bounds;
  return item.mesh->subMeshBounds(item.subMesh).Transformed(item.model);
}

// Where an item stands in the near-to-far order. A mesh packed from parts has no place of
// its own (its model is the identity, its parts' matrices place them), so it stands where
// the middle of what it draws is: else a vehicle counted from the world's origin.
glm::vec3 ItemPlace(const DrawItem& item) { return item.partRows ? item.bounds.center() : glm::vec3(item.model[3]); }

// A camera's view-projection with its far plane drawn in to `farLimit` metres.
glm::mat4 ShortenedViewProjection(const Camera& camera, float aspect, float farLimit) {
  float nearZ = std::max(camera.nearPlane, 1e-3f);
  float farZ = std::clamp(farLimit, nearZ + 0.01f, std::max(camera.farPlane, nearZ + 0.01f));
  glm::mat4 projection;
  if (camera.orthographic) {
    float h = camera.orthographicSize, w = h * aspect;
    projection = glm::orthoLH_NO(-w, w, -h, h, nearZ, farZ);
  } else {
    projection =
        glm::perspectiveLH_NO(glm::radians(std::clamp(camera.fieldOfView, 0.01f, 179.0f)), aspect, nearZ, farZ);
  }
  return projection * camera.viewMatrix();
}

// Corners of a camera's view out to `farLimit` metres.
std::array<glm::vec3, 8> ViewCorners(const Camera& camera, float aspect, float farLimit) {
  glm::mat4 toWorld = glm::inverse(ShortenedViewProjection(camera, aspect, farLimit));
  std::array<glm::vec3, 8> corners;
  int i = 0;
  for (float x : {-1.0f, 1.0f}) {
    for (float y : {-1.0f, 1.0f}) {
      for (float z : {-1.0f, 1.0f}) {
        glm::vec4 p = toWorld * glm::vec4(x, y, z, 1.0f);
        corners[i++] = glm::vec3(p) / p.w;
      }
    }
  }
  return corners;
}

// The distance from a point to the nearest point of a box.
float DistanceTo(const Bounds& box, const glm::vec3& point) {
  if (box.empty()) return 0.0f;
  glm::vec3 outside = glm::max(glm::abs(point - box.center()) - box.extents(), glm::vec3(0.0f));
  return glm::length(outside);
}

enum class ColourStore { Renderbuffer, Texture };

// A framebuffer with a colour and a depth-stencil buffer of `size`, made or resized as needed.
// A colour texture can be drawn from (a picture drawn into the frame later).
bool EnsureColourDepthTarget(uint32_t& frameBuffer, uint32_t& colour, uint32_t& depth, glm::ivec2& madeSize,
                             glm::ivec2 size, ColourStore store = ColourStore::Renderbuffer) {
  size = glm::max(size, glm::ivec2(1));
  if (frameBuffer && size == madeSize) return true;
  if (!frameBuffer) {
    glGenFramebuffers(1, &frameBuffer);
    if (store == ColourStore::Texture) {
      glGenTextures(1, &colour);
    } else {
      glGenRenderbuffers(1, &colour);
    }
    glGenRenderbuffers(1, &depth);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
  if (store == ColourStore::Texture) {
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Drawn texel for pixel into a place of its own size.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  } else {
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  madeSize = size;
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

GlRenderer::GlRenderer() : context_(gpu::ContextGeneration()) {}

GlRenderer::~GlRenderer() {
  if (context_ == 0 || context_ != gpu::ContextGeneration()) return;  // the context is gone, and its objects with it
  glDeleteFramebuffers(1, &frameBuffer_);
  glDeleteRenderbuffers(1, &colourBuffer_);
  glDeleteRenderbuffers(1, &depthBuffer_);
  glDeleteFramebuffers(1, &sceneBuffer_);
  glDeleteRenderbuffers(1, &sceneColour_);
  glDeleteRenderbuffers(1, &sceneDepth_);
  glDeleteFramebuffers(1, &shadowFrameBuffer_);
  glDeleteTextures(1, &shadowTexture_);
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteVertexArrays(1, &particleArray_);
  glDeleteBuffers(1, &particleVertices_);
  glDeleteBuffers(1, &particleIndices_);
  glDeleteQueries(2, pixelQueries_);
  glDeleteVertexArrays(1, &pictureArray_);
  for (auto& [camera, pictures] : insets_) DeleteInsetPictures(pictures);
}

bool GlRenderer::Initialise(std::string& error) {
  if (!depth_.Build("depth", DepthVertexSource(), shaders::kDepthFragment, "", error)) return false;
  if (!depthParts_.Build("depth", DepthVertexSource(), shaders::kDepthFragment, PartsDefines(), error)) return false;
  if (!particles_.Build("particles", shaders::kParticleVertex, shaders::kParticleFragment, "", error)) return false;
  particles_.Use();
  particles_.Set("uMainTex", kMainUnit);
  if (!picture_.Build("picture", shaders::kPictureVertex, shaders::kPictureFragment, "", error)) return false;
  picture_.Use();
  picture_.Set("uPicture", kMainUnit);
  // Build the fullest common surface now, so a broken shader shows at start-up.
  uint32_t full = kLit | kTextured | kShadows | kSpecular;
  auto& variant = surfaces_[full];
  if (!variant.program.Build("surface", SurfaceVertexSource(), shaders::kSurfaceFragment, DefinesFor(full), error))
    return false;
  variant.built = true;
  glUseProgram(0);

  flushInParts_ = IsSoftwareRasteriser();
  baseInstance_ = epoxy_is_desktop_gl() && (epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance"));
  canCountPixels_ = epoxy_is_desktop_gl();  // GLES has no sample counting query
  if (canCountPixels_) glGenQueries(2, pixelQueries_);
  glGenBuffers(1, &instanceBuffer_);
  glGenVertexArrays(1, &particleArray_);
  glGenBuffers(1, &particleVertices_);
  glGenBuffers(1, &particleIndices_);
  glGenVertexArrays(1, &pictureArray_);
  return true;
}

void GlRenderer::EnsureShadowMap(int size) {
  const bool smooth = quality_.smoothShadowEdges;
  if (shadowTexture_ && size == shadowMapSize_ && smooth == shadowMapSmooth_) return;
  GLint bound = 0;  // made while a view draws: that view's framebuffer stays bound
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  if (!shadowTexture_) {
    glGenTextures(1, &shadowTexture_);
    glGenFramebuffers(1, &shadowFrameBuffer_);
  }
  shadowMapSize_ = size;
  shadowMapSmooth_ = smooth;
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // A filtered lookup compares four depths and blends them (a soft edge); the plain one
  // compares one, which costs noticeably less per pixel on a software rasteriser.
  const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFrameBuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

bool GlRenderer::EnsureFrameTarget(glm::ivec2 size) {
  return EnsureColourDepthTarget(frameBuffer_, colourBuffer_, depthBuffer_, offscreenSize_, size);
}

bool GlRenderer::EnsureSceneTarget(glm::ivec2 size) {
  return EnsureColourDepthTarget(sceneBuffer_, sceneColour_, sceneDepth_, sceneBufferSize_, size);
}

void GlRenderer::BeginFrame(glm::ivec2 drawableSize, RenderStats& stats, bool keep) {
  stats_ = &stats;
  ReadPixelCount();
  ++frameNumber_;
  ForgetUnusedInsets();
  frameSize_ = glm::max(drawableSize, glm::ivec2(1));
  kept_ = keep && EnsureFrameTarget(frameSize_);
  target_ = kept_ ? frameBuffer_ : 0;
  sceneSize_ = frameSize_;
  sceneTarget_ = target_;
  sceneScaled_ = false;
  sceneResolved_ = false;
  if (quality_.renderScale < 1.0f) {
    const float scale = std::max(quality_.renderScale, 0.25f);
    const glm::ivec2 scaled = glm::max(glm::ivec2(glm::round(glm::vec2(frameSize_) * scale)), glm::ivec2(1));
    if (EnsureSceneTarget(scaled)) {
      sceneSize_ = scaled;
      sceneTarget_ = sceneBuffer_;
      sceneScaled_ = true;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget_);
  glViewport(0, 0, sceneSize_.x, sceneSize_.y);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  shadowsOn_ = false;
  shadowLight_ = nullptr;
  unflushedTriangles_ = 0;
  catchUpInsets_ = false;
}

void GlRenderer::BindShadowMap() {
  // Surfaces without shadows never sample it; a depth texture still has to sit on its unit.
  if (!shadowTexture_) EnsureShadowMap(256);
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
}

void GlRenderer::ClearFrame(const glm::vec4& colour) {
  glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget_);
  glClearColor(colour.x, colour.y, colour.z, colour.w);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

GlRenderer::LightSetup GlRenderer::ChooseLights(const SceneFrame& frame) const {
  LightSetup setup;
  // The sun: the shadow caster if there is one, else the first directional light.
  const Light* sun = shadowsOn_ ? shadowLight_ : nullptr;
  for (const Light* light : frame.lights) {
    if (!sun && light->lightType == LightType::Directional) sun = light;
  }
  if (sun) {
    setup.sunDirection = glm::normalize(sun->node().forward());
    setup.sunColour = sun->color * sun->intensity;
  }
  for (const Light* light : frame.lights) {
    if (light->lightType != LightType::Point || setup.pointCount >= kMaxPointLights) continue;
    setup.pointPositions[setup.pointCount] = glm::vec4(light->node().position(), light->range);
    setup.pointColours[setup.pointCount] = light->color * light->intensity;
    ++setup.pointCount;
  }
  return setup;
}

uint32_t GlRenderer::FeaturesFor(const Material& material, bool receiveShadows, const Mesh* mesh) const {
  uint32_t features = 0;
  if (mesh && !mesh->colors.empty()) features |= kVertexColors;
  if (PackedFromParts(mesh)) features |= kParts;
  if (material.texture) features |= kTextured;
  if (material.renderMode == RenderMode::Cutout) features |= kCutout;
  if (material.lit) {
    features |= kLit;
    if (shadowsOn_ && receiveShadows && !pass_.plain) features |= kShadows;
    if (material.specular > 0.0f && quality_.specular && !pass_.plain) features |= kSpecular;
    features |= static_cast<uint32_t>(pass_.lights.pointCount) << kPointShift;
  }
  features |= static_cast<uint32_t>(pass_.frame->environment.fogMode) << kFogShift;
  return features;
}

ShaderProgram* GlRenderer::UseSurface(uint32_t features) {
  auto [it, added] = surfaces_.try_emplace(features);
  SurfaceVariant& variant = it->second;
  if (added) {
    std::string error;
    variant.built =
        variant.program.Build("surface", SurfaceVertexSource(), shaders::kSurfaceFragment, DefinesFor(features), error);
    if (!variant.built) spdlog::error("Surface shader {:#x} cannot be built: {}", features, error);
  }
  if (!variant.built) return nullptr;
  variant.program.Use();
  if (variant.passStamp != pass_.stamp) {
    SetPassUniforms(variant.program);
    variant.passStamp = pass_.stamp;
  }
  return &variant.program;
}

void GlRenderer::SetPassUniforms(ShaderProgram& program) {
  program.Set("uMainTex", kMainUnit);
  program.Set("uShadowMap", kShadowUnit);
  program.Set("uMixMap", kMixUnit);
  program.Set("uLayer0", kLayerUnit);
  program.Set("uLayer1", kLayerUnit + 1);
  program.Set("uLayer2", kLayerUnit + 2);
  program.Set("uLayer3", kLayerUnit + 3);
  program.Set("uViewProjection", pass_.viewProjection);
  program.Set("uLightViewProjection", lightViewProjection_);
  program.Set("uCameraPosition", pass_.eye);
  const Environment& env = pass_.frame->environment;
  program.Set("uAmbient", env.ambientColor * env.ambientIntensity);
  program.Set("uSunDirection", pass_.lights.sunDirection);
  program.Set("uSunColor", pass_.lights.sunColour);
  program.SetArray("uPointPositions", pass_.lights.pointPositions, kMaxPointLights);
  glUniform3fv(program.Location("uPointColors"), kMaxPointLights, glm::value_ptr(pass_.lights.pointColours[0]));
  if (shadowLight_) {
    program.Set("uShadowStrength", std::clamp(shadowLight_->shadowStrength, 0.0f, 1.0f));
    program.Set("uShadowBias", shadowDepthBias_);
    // The last tenth of the shadow distance fades the shadows out.
    float reach = std::max(shadowDistance_, 1.0f);
    program.Set("uShadowFade", glm::vec2(reach * 0.9f, 10.0f / reach));
  }
  program.Set("uFogColor", env.fogColor);
  program.Set("uFogParameters", glm::vec3(env.fogStart, env.fogEnd, env.fogDensity));
  const float fogSpan = std::max(env.fogEnd - env.fogStart, 0.0001f);
  program.Set("uFogLinear", glm::vec2(env.fogEnd / fogSpan, 1.0f / fogSpan));
}

void GlRenderer::ApplyBlend(const Material& material) {
  switch (material.renderMode) {
    case RenderMode::Opaque:
    case RenderMode::Cutout:
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
      break;
    case RenderMode::Transparent:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
      glDepthMask(GL_FALSE);
      break;
    case RenderMode::Additive:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      glDepthMask(GL_FALSE);
      break;
  }
  if (material.doubleSided) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
  }
}

void GlRenderer::SetMaterial(ShaderProgram& program, const Material& material) {
  ApplyBlend(material);
  program.Set("uColor", material.color);
  program.Set("uEmission", material.emission);
  program.Set("uAlphaCutoff", material.alphaCutoff);
  program.Set("uSpecular", material.specular);
  program.Set("uShininess", std::max(material.shininess, 1.0f));
  program.Set("uMainTexTransform", glm::vec4(material.textureScale, material.textureOffset));
  if (material.texture) gpu::BindTexture(*material.texture, kMainUnit);
}

void GlRenderer::UploadInstances(const std::vector<glm::mat4>& matrices) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // Orphan the old storage so the driver need not wait for the last draws that read it.
  glBufferData(GL_ARRAY_BUFFER, matrices.size() * sizeof(glm::mat4), nullptr, GL_STREAM_DRAW);
  glBufferData(GL_ARRAY_BUFFER, matrices.size() * sizeof(glm::mat4), matrices.data(), GL_STREAM_DRAW);
}

void GlRenderer::SetParts(ShaderProgram& program, const Batch& batch, const glm::vec4*& current) {
  if (batch.partRows == current || batch.partCount <= 0) return;
  program.SetArray("uPartRows", batch.partRows, 3 * std::clamp(batch.partCount, 0, kMaxDrawParts));
  current = batch.partRows;
}

int GlRenderer::Batch::indexCount() const {
  size_t indices = 0;
  for (int i = subMesh; i < subMesh + subMeshCount && i < mesh->subMeshCount(); ++i)
    indices += mesh->subMeshes[i].indices.size();
  return static_cast<int>(indices);
}

void GlRenderer::DrawBatch(const Batch& batch, bool inParts) {
  if (baseInstance_) {
    gpu::BindMesh(*batch.mesh, instanceBuffer_);
  } else {
    gpu::BindMesh(*batch.mesh);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  }
  const GLsizei indices = batch.indexCount();
  const int triangles = std::max(indices / 3, 1);
  const auto indexOffset = reinterpret_cast<void*>(gpu::SubMeshOffset(*batch.mesh, batch.subMesh));
  // Long batches go in parts, so a software rasteriser gets work to shade early.
  inParts = inParts && flushInParts_;
  const int partInstances = inParts ? std::max(kTrianglesPerFlush / triangles, 1) : batch.instanceCount;
  for (int first = 0; first < batch.instanceCount; first += partInstances) {
    const int count = std::min(partInstances, batch.instanceCount - first);
    const int firstInstance = batch.firstInstance + first;
    if (baseInstance_) {
      glDrawElementsInstancedBaseInstance(GL_TRIANGLES, indices, GL_UNSIGNED_INT, indexOffset, count,
                                          static_cast<GLuint>(firstInstance));
    } else {
      // Without base instances the model columns are pointed at the batch's first matrix.
      uintptr_t base = static_cast<uintptr_t>(firstInstance) * sizeof(glm::mat4);
      for (GLuint column = 0; column < 4; ++column) {
        glVertexAttribPointer(gpu::kModel0 + column, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<void*>(base + column * sizeof(glm::vec4)));
      }
      glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT, indexOffset, count);
    }
    if (inParts) CountForFlush(triangles * count);
  }
}

void GlRenderer::CountForFlush(int triangles) {
  if (!flushInParts_) return;
  unflushedTriangles_ += triangles;
  if (unflushedTriangles_ < kTrianglesPerFlush) return;
  glFlush();
  unflushedTriangles_ = 0;
}

void GlRenderer::RenderShadows(const SceneFrame& frame, const Camera* focus) {
  shadowsOn_ = false;
  shadowLight_ = nullptr;
  for (const Light* light : frame.lights) {
    if (light->lightType == LightType::Directional && light->shadows && light->shadowStrength > 0.0f) {
      shadowLight_ = light;
      break;
    }
  }
  if (!shadowLight_ || !focus || !quality_.shadows) return;
  const int mapSize = std::clamp(std::min(shadowLight_->shadowResolution, quality_.shadowResolutionLimit), 256, 4096);
  shadowDistance_ = shadowLight_->shadowDistance * quality_.shadowDistanceShare;

  // A sphere around the part of the view that gets shadows keeps the map steady as the camera turns.
  glm::ivec4 rect = focus->PixelRect(sceneSize_);
  auto corners = ViewCorners(*focus, static_cast<float>(rect.z) / rect.w, shadowDistance_);
  glm::vec3 centre = std::accumulate(corners.begin(), corners.end(), glm::vec3(0.0f)) / 8.0f;
  float radius = 0.0f;
  for (const auto& c : corners) radius = std::max(radius, glm::distance(c, centre));
  radius = std::ceil(radius);

  glm::vec3 direction = glm::normalize(shadowLight_->node().forward());
  glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  glm::mat4 lightView = glm::lookAtLH(glm::vec3(0.0f), direction, up);
  glm::vec3 c = glm::vec3(lightView * glm::vec4(centre, 1.0f));
  // Moving the map in whole texels keeps shadow edges from crawling.
  float texel = 2.0f * radius / mapSize;
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  glm::mat4 lightProjection = glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius,
                                              c.z - radius - kShadowBackReach, c.z + radius);
  lightViewProjection_ = lightProjection * lightView;
  // The shader compares depths on the map's 0..1 scale; the bias is set in metres.
  float depthRange = 2.0f * radius + kShadowBackReach;
  shadowDepthBias_ = std::max(shadowLight_->shadowBias, texel) / depthRange;
  shadowsOn_ = true;

  // A caster counts when its shadow can fall on the part of the view that shows shadows.
  Frustum volume(lightViewProjection_);
  Frustum shadowedView(ShortenedViewProjection(*focus, static_cast<float>(rect.z) / rect.w, shadowDistance_));
  std::vector<const DrawItem*> casters;
  coarseItems_.clear();
  coarseItems_.reserve(frame.draws.items().size());
  for (const DrawItem& item : frame.draws.items()) {
    if (!item.castShadows || !item.material->castsShadows()) continue;
    Bounds bounds = ItemBounds(item);
    if (!volume.Intersects(bounds) || !shadowedView.IntersectsSwept(bounds, direction)) continue;
    const float partRadius = item.partRows ? item.largestPartRadius : glm::length(bounds.extents());
    const int steps = partRadius * kCoarsestOutlineError < texel ? 2 : partRadius * kCoarseOutlineError < texel ? 1 : 0;
    casters.push_back(Coarser(item, steps));
  }
  std::sort(casters.begin(), casters.end(), [](const DrawItem* a, const DrawItem* b) {
    return std::tie(a->mesh, a->partRows, a->subMesh) < std::tie(b->mesh, b->partRows, b->subMesh);
  });
  instanceScratch_.clear();
  batchScratch_.clear();
  for (const DrawItem* item : casters) {
    // A mesh packed from parts casts in one draw from its first casting sub-mesh to its last:
    // its casting sub-meshes come first, and one left out between them holds only hidden
    // parts (whose zero matrices draw nothing) or parts off the map.
    if (item->partRows && !batchScratch_.empty() && batchScratch_.back().partRows == item->partRows &&
        batchScratch_.back().mesh == item->mesh) {
      Batch& run = batchScratch_.back();
      run.subMeshCount = item->subMesh + 1 - run.subMesh;
      continue;
    }
    // Parts that move on their own take their matrices as uniforms: one draw each.
    if (batchScratch_.empty() || batchScratch_.back().mesh != item->mesh ||
        batchScratch_.back().subMesh != item->subMesh || item->partRows) {
      batchScratch_.push_back({item->mesh, item->subMesh, nullptr, false, static_cast<int>(instanceScratch_.size()), 0,
                               1, item->partRows, item->partCount});
    }
    instanceScratch_.push_back(item->model);
    ++batchScratch_.back().instanceCount;
  }
  MergeSubMeshRuns(batchScratch_,
                   [&](const Batch& b) -> const glm::mat4& { return instanceScratch_[b.firstInstance]; });
  for (const Terrain* terrain : frame.terrains) {
    if (!terrain->castShadows || !terrain->data()->mesh) continue;
    const Mesh* surface = terrain->data()->mesh.get();
    batchScratch_.push_back(
        {surface, 0, nullptr, false, static_cast<int>(instanceScratch_.size()), 1, terrain->data()->chunkCount()});
    instanceScratch_.push_back(terrain->node().localToWorld() * glm::scale(glm::mat4(1.0f), terrain->size));
  }

  if (batchScratch_.empty()) {  // nothing to cast: the surfaces skip the lookups too
    shadowsOn_ = false;
    return;
  }
  EnsureShadowMap(mapSize);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFrameBuffer_);
  glViewport(0, 0, mapSize, mapSize);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Only the faces turned to the sun cast: half the triangles to fill.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  for (ShaderProgram* program : {&depthParts_, &depth_}) {
    program->Use();
    program->Set("uViewProjection", lightViewProjection_);
  }
  if (!instanceScratch_.empty()) UploadInstances(instanceScratch_);
  // Depth alone is cheap to fill: here a flush in parts costs more than it overlaps.
  ShaderProgram* program = &depth_;
  const glm::vec4* currentParts = nullptr;
  for (const Batch& batch : batchScratch_) {
    ShaderProgram* wanted = batch.partRows ? &depthParts_ : &depth_;
    if (wanted != program) {
      program = wanted;
      program->Use();
    }
    if (batch.partRows) SetParts(*program, batch, currentParts);
    DrawBatch(batch, false);
    ++stats_->shadowDrawCalls;
    stats_->shadowTriangles += batch.triangles();
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget_);
}

const DrawItem* GlRenderer::Coarser(const DrawItem& item, int steps) {
  const Mesh* mesh = item.mesh;
  for (int step = 0; step < steps && mesh->coarser && item.subMesh < mesh->coarser->subMeshCount(); ++step)
    mesh = mesh->coarser.get();
  if (mesh == item.mesh) return &item;
  DrawItem& coarse = coarseItems_.emplace_back(item);
  coarse.mesh = mesh;
  return &coarse;
}

void GlRenderer::BuildOpaqueBatches(std::vector<const DrawItem*>& opaque) {
  // One instanced draw per mesh part and material; near batches first and near
  // instances first within them, so hidden pixels fail the depth test before shading.
  // What lies wholly beyond the shadow distance takes the shader without shadows.
  std::vector<float> distance(opaque.size());
  std::vector<char> shadowed(opaque.size());
  const float shadowReach = shadowsOn_ && !pass_.plain ? shadowDistance_ : 0.0f;
  for (size_t i = 0; i < opaque.size(); ++i) {
    distance[i] = glm::distance(ItemPlace(*opaque[i]), pass_.eye);
    shadowed[i] =
        shadowsOn_ && opaque[i]->receiveShadows && DistanceTo(ItemBounds(*opaque[i]), pass_.eye) < shadowReach;
  }
  auto key = [&](size_t i) {
    const DrawItem& item = *opaque[i];
    return std::tie(item.material, item.mesh, item.partRows, item.subMesh, shadowed[i]);
  };
  std::vector<size_t> order(opaque.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (key(a) != key(b)) return key(a) < key(b);
    return distance[a] < distance[b];
  });
  std::vector<Batch> batches;
  std::vector<float> nearest;
  // Here a batch's firstInstance counts positions in `order`.
  for (size_t k = 0; k < order.size(); ++k) {
    const DrawItem& item = *opaque[order[k]];
    if (batches.empty() || key(order[batches.back().firstInstance]) != key(order[k])) {
      batches.push_back({item.mesh, item.subMesh, item.material, shadowed[order[k]] != 0, static_cast<int>(k), 0, 1,
                         item.partRows, item.partCount});
      nearest.push_back(distance[order[k]]);
    }
    ++batches.back().instanceCount;
  }
  MergeSubMeshRuns(
      batches, [&](const Batch& b) -> const glm::mat4& { return opaque[order[b.firstInstance]]->model; }, &nearest);
  std::vector<size_t> batchOrder(batches.size());
  std::iota(batchOrder.begin(), batchOrder.end(), size_t{0});
  std::stable_sort(batchOrder.begin(), batchOrder.end(), [&](size_t a, size_t b) { return nearest[a] < nearest[b]; });
  for (size_t b : batchOrder) {
    Batch batch = batches[b];
    int first = static_cast<int>(instanceScratch_.size());
    for (int i = 0; i < batch.instanceCount; ++i)
      instanceScratch_.push_back(opaque[order[batch.firstInstance + i]]->model);
    batch.firstInstance = first;
    batchScratch_.push_back(batch);
  }
}

bool GlRenderer::ContinuesRun(const Batch& run, const Batch& next, const glm::mat4& runModel,
                              const glm::mat4& nextModel) {
  return next.mesh == run.mesh && next.partRows == run.partRows && next.material == run.material &&
         next.receiveShadows == run.receiveShadows && run.instanceCount == 1 && next.instanceCount == 1 &&
         next.subMesh == run.subMesh + run.subMeshCount && nextModel == runModel;
}

void GlRenderer::MergeSubMeshRuns(std::vector<Batch>& batches,
                                  const std::function<const glm::mat4&(const Batch&)>& modelOf,
                                  std::vector<float>* nearest) {
  size_t kept = 0;
  for (size_t b = 0; b < batches.size(); ++b) {
    if (kept > 0 && ContinuesRun(batches[kept - 1], batches[b], modelOf(batches[kept - 1]), modelOf(batches[b]))) {
      batches[kept - 1].subMeshCount += batches[b].subMeshCount;
      if (nearest) (*nearest)[kept - 1] = std::min((*nearest)[kept - 1], (*nearest)[b]);
      continue;
    }
    batches[kept] = batches[b];
    if (nearest) (*nearest)[kept] = (*nearest)[b];
    ++kept;
  }
  batches.resize(kept);
  if (nearest) nearest->resize(kept);
}

void GlRenderer::DrawBatches(size_t first, size_t last) {
  const Material* currentMaterial = nullptr;
  uint32_t currentFeatures = ~0u;
  ShaderProgram* program = nullptr;
  const glm::vec4* currentParts = nullptr;
  for (size_t i = first; i < last; ++i) {
    const Batch& batch = batchScratch_[i];
    uint32_t features = FeaturesFor(*batch.material, batch.receiveShadows, batch.mesh);
    if (features != currentFeatures) {
      program = UseSurface(features);
      currentFeatures = features;
      currentMaterial = nullptr;
      currentParts = nullptr;
    }
    if (!program) continue;
    if (batch.material != currentMaterial) {
      SetMaterial(*program, *batch.material);
      currentMaterial = batch.material;
    }
    if (batch.partRows) SetParts(*program, batch, currentParts);
    DrawBatch(batch);
    ++stats_->drawCalls;
    stats_->instances += batch.instanceCount;
    stats_->triangles += batch.triangles();
  }
}

bool GlRenderer::IsInset(const Camera& camera) { return camera.simpleView && camera.clear == CameraClear::Color; }

void GlRenderer::DrawInset(const Camera& camera, const SceneFrame& frame,
                           const std::function<void(const WorldDrawContext&)>& worldDrawers) {
  if (!IsInset(camera)) return;
  StartPixelCount();
  const glm::ivec4 rect = camera.PixelRect(sceneSize_);
  InsetPictures& pictures = insets_[&camera];
  const glm::ivec2 size(rect.z, rect.w);
  pictures.usedFrame = frameNumber_;
  for (InsetPicture& picture : pictures.buffers) {
    if (picture.size != size) picture.drawnFrame = 0;  // a picture of another size is no use
  }
  InsetPicture& newest = pictures.buffers[pictures.newest];
  const double now = Time::Current().realTime();
  if (newest.drawnFrame != 0 && !InsetDue(newest, now)) return;
  // Drawn into the other buffer: the newest one, finished in an earlier frame, is shown
  // meanwhile, so copying it never waits for the rasteriser.
  const int into = newest.drawnFrame == 0 ? pictures.newest : 1 - pictures.newest;
  InsetPicture& picture = pictures.buffers[into];
  if (EnsureColourDepthTarget(picture.frameBuffer, picture.colour, picture.depth, picture.size, size,
                              ColourStore::Texture)) {
    DrawView(camera, frame, worldDrawers, picture.frameBuffer, glm::ivec4(0, 0, size), size);
    picture.drawnFrame = frameNumber_;
    picture.drawnAt = now;
    pictures.newest = into;
  }
}

bool GlRenderer::InsetDue(const InsetPicture& newest, double now) const {
  if (newest.drawnFrame == frameNumber_) return false;
  if (catchUpInsets_) return true;
  return frameNumber_ - newest.drawnFrame >= kInsetRefreshFrames && now - newest.drawnAt >= kInsetRefreshSeconds;
}

void GlRenderer::RenderCamera(const Camera& camera, const SceneFrame& frame,
                              const std::function<void(const WorldDrawContext&)>& worldDrawers,
                              std::span<Camera* const> insetsAbove) {
  StartPixelCount();
  const glm::ivec4 rect = camera.PixelRect(sceneSize_);
  if (!IsInset(camera)) {
    DrawView(camera, frame, worldDrawers, sceneTarget_, rect, sceneSize_, insetsAbove);
    return;
  }
  auto found = insets_.find(&camera);
  if (found == insets_.end() || found->second.usedFrame != frameNumber_) DrawInset(camera, frame, worldDrawers);
  if (const InsetPicture* picture = ShownPicture(camera)) DrawPicture(picture->colour, rect);
}

const GlRenderer::InsetPicture* GlRenderer::ShownPicture(const Camera& camera) const {
  auto found = insets_.find(&camera);
  if (found == insets_.end() || found->second.usedFrame != frameNumber_) return nullptr;
  const InsetPictures& pictures = found->second;
  // The newest picture from an earlier frame, else (the first one at this size) this frame's.
  const InsetPicture& newestNow = pictures.buffers[pictures.newest];
  const InsetPicture& other = pictures.buffers[1 - pictures.newest];
  const bool otherIsEarlier = other.drawnFrame != 0 && other.drawnFrame < frameNumber_;
  const InsetPicture& picture = newestNow.drawnFrame == frameNumber_ && otherIsEarlier ? other : newestNow;
  return picture.drawnFrame == 0 ? nullptr : &picture;
}

void GlRenderer::ReserveInsetRects(std::span<Camera* const> insetsAbove, glm::ivec4 viewRect) {
  bool reserved = false;
  for (const Camera* inset : insetsAbove) {
    if (!IsInset(*inset) || !ShownPicture(*inset)) continue;
    const glm::ivec4 rect = inset->PixelRect(sceneSize_);
    const glm::ivec2 low = glm::max(glm::ivec2(rect), glm::ivec2(viewRect));
    const glm::ivec2 high = glm::min(glm::ivec2(rect) + glm::ivec2(rect.z, rect.w),
                                     glm::ivec2(viewRect) + glm::ivec2(viewRect.z, viewRect.w));
    if (high.x <= low.x || high.y <= low.y) continue;
    glScissor(low.x, low.y, high.x - low.x, high.y - low.y);
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    reserved = true;
  }
  if (!reserved) return;
  glClearDepth(1.0);
  glScissor(viewRect.x, viewRect.y, viewRect.z, viewRect.w);
}

void GlRenderer::DrawPicture(uint32_t texture, glm::ivec4 rect) {
  // A draw, not a blit: a software rasteriser copies a blit's pixels on this thread, and only
  // once everything drawn into the target so far is finished, so a blit into the frame waits
  // in mid-frame for the whole main view to be shaded. A draw just joins the frame's work.
  glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget_);
  glViewport(rect.x, rect.y, rect.z, rect.w);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  picture_.Use();
  glActiveTexture(GL_TEXTURE0 + kMainUnit);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindVertexArray(pictureArray_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

void GlRenderer::DeleteInsetPictures(InsetPictures& pictures) {
  for (InsetPicture& picture : pictures.buffers) {
    glDeleteFramebuffers(1, &picture.frameBuffer);
    glDeleteTextures(1, &picture.colour);
    glDeleteRenderbuffers(1, &picture.depth);
  }
}

void GlRenderer::ForgetUnusedInsets() {
  for (auto it = insets_.begin(); it != insets_.end();) {
    if (frameNumber_ - it->second.usedFrame < kInsetForgetFrames) {
      ++it;
      continue;
    }
    DeleteInsetPictures(it->second);
    it = insets_.erase(it);
  }
}

void GlRenderer::DrawView(const Camera& camera, const SceneFrame& frame,
                          const std::function<void(const WorldDrawContext&)>& worldDrawers, uint32_t target,
                          glm::ivec4 rect, glm::ivec2 targetSize, std::span<Camera* const> insetsAbove) {
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(rect.x, rect.y, rect.z, rect.w);
  glEnable(GL_SCISSOR_TEST);
  glScissor(rect.x, rect.y, rect.z, rect.w);
  glDepthMask(GL_TRUE);
  if (camera.clear == CameraClear::Color) {
    const glm::vec4& bg = camera.backgroundColor;
    glClearColor(bg.x, bg.y, bg.z, 1.0f);
    // Depth and stencil share one buffer: clearing both at once is a plain fill.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  } else if (camera.clear == CameraClear::DepthOnly) {
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  ReserveInsetRects(insetsAbove, rect);
  ++stats_->cameras;

  glm::mat4 view = camera.viewMatrix();
  glm::mat4 projection = camera.ProjectionMatrix(static_cast<float>(rect.z) / rect.w);
  pass_.viewProjection = projection * view;
  pass_.eye = camera.node().position();
  pass_.frame = &frame;
  pass_.plain = camera.simpleView;
  pass_.lights = ChooseLights(frame);
  if (pass_.plain) pass_.lights.pointCount = 0;
  ++pass_.stamp;
  Frustum frustum(pass_.viewProjection);

  // Things too small to see at their distance are left out.
  const float smallest = pass_.plain ? kPlainSmallestShare : quality_.smallestVisibleShare;
  const float halfHeightPerMetre =
      camera.orthographic ? 0.0f : std::tan(glm::radians(std::clamp(camera.fieldOfView, 0.01f, 179.0f)) * 0.5f);
  const float orthographicHalfHeight = std::max(camera.orthographicSize, 1e-3f);
  std::vector<const DrawItem*> opaque, translucent;
  coarseItems_.clear();
  coarseItems_.reserve(frame.draws.items().size());  // pointers into it stay valid
  for (const DrawItem& item : frame.draws.items()) {
    if (!(camera.drawLayers & (1u << (item.layer & 31)))) continue;
    Bounds bounds = ItemBounds(item);
    if (!frustum.Intersects(bounds)) continue;
    const DrawItem* chosen = &item;
    if (!bounds.empty()) {
      const float radius = item.partRows ? item.largestPartRadius : glm::length(bounds.extents());
      float halfView =
          camera.orthographic ? orthographicHalfHeight : halfHeightPerMetre * glm::distance(bounds.center(), pass_.eye);
      if (radius < smallest * halfView) {
        ++stats_->tooSmall;
        continue;
      }
      if (radius < kCoarseShare * halfView) chosen = Coarser(item, radius < kCoarsestShare * halfView ? 2 : 1);
    }
    (item.material->isTranslucent() ? translucent : opaque).push_back(chosen);
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);  // front faces wind clockwise on screen (see Mesh)
  glCullFace(GL_BACK);
  BindShadowMap();

  instanceScratch_.clear();
  batchScratch_.clear();
  BuildOpaqueBatches(opaque);
  size_t opaqueBatches = batchScratch_.size();
  // See-through surfaces follow, far to near, one at a time.
  std::sort(translucent.begin(), translucent.end(), [&](const DrawItem* a, const DrawItem* b) {
    return glm::distance(ItemPlace(*a), pass_.eye) > glm::distance(ItemPlace(*b), pass_.eye);
  });
  for (const DrawItem* item : translucent) {
    batchScratch_.push_back({item->mesh, item->subMesh, item->material, item->receiveShadows,
                             static_cast<int>(instanceScratch_.size()), 1, 1, item->partRows, item->partCount});
    instanceScratch_.push_back(item->model);
  }

  if (!instanceScratch_.empty()) UploadInstances(instanceScratch_);
  DrawBatches(0, opaqueBatches);
  DrawTerrains(frame);

  if (worldDrawers) {
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    worldDrawers(WorldDrawContext{camera, view, projection, pass_.viewProjection, pass_.eye, rect, targetSize});
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(rect.x, rect.y, rect.z, rect.w);
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.x, rect.y, rect.z, rect.w);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    BindShadowMap();
    ++pass_.stamp;  // a drawer may have changed any program's state
  }

  if (batchScratch_.size() > opaqueBatches) {
    UploadInstances(instanceScratch_);  // terrains and drawers used the buffer meanwhile
    DrawBatches(opaqueBatches, batchScratch_.size());
  }

  if (!pass_.plain) DrawParticles(frame, camera);

  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
}

void GlRenderer::TerrainRuns(const Terrain& terrain, const glm::mat4& model, int layers,
                             std::vector<TerrainRun>& runs) const {
  const TerrainData& data = *terrain.data();
  const Frustum frustum(pass_.viewProjection);
  const bool shadows = shadowsOn_ && !pass_.plain;
  const float cell = std::max(glm::length(glm::vec3(model[0])) / std::max(data.surfaceColumns - 1, 1),
                              glm::length(glm::vec3(model[2])) / std::max(data.surfaceRows - 1, 1));
  const float coarseFrom = kTerrainCoarseCells * cell;
  runs.clear();
  for (int chunk = 0; chunk < data.chunkCount(); ++chunk) {
    Bounds box = data.chunkBounds[chunk].Transformed(model);
    if (!frustum.Intersects(box)) continue;
    const float distance = DistanceTo(box, pass_.eye);
    const bool shadowed = shadows && distance < shadowDistance_;
    const int subMesh = distance > coarseFrom ? data.CoarseSubMesh(chunk) : chunk;
    const int read =
        chunk < static_cast<int>(data.chunkFirstLayerOnly.size()) && data.chunkFirstLayerOnly[chunk] ? 1 : layers;
    TerrainRun* last = runs.empty() ? nullptr : &runs.back();
    if (last && last->batch.subMesh + last->batch.subMeshCount == subMesh && last->batch.receiveShadows == shadowed &&
        last->layers == read) {
      ++last->batch.subMeshCount;
    } else {
      runs.push_back({{data.mesh.get(), subMesh, nullptr, shadowed, 0, 1, 1}, read});
    }
  }
}

void GlRenderer::DrawTerrains(const SceneFrame& frame) {
  std::vector<TerrainRun> runs;
  for (const Terrain* terrain : frame.terrains) {
    const auto& data = terrain->data();
    if (!data->mesh) continue;
    const glm::mat4 model = terrain->node().localToWorld() * glm::scale(glm::mat4(1.0f), terrain->size);
    // The shader reads only the layers the terrain has (a missing first layer is plain white).
    const int layers = std::clamp(static_cast<int>(terrain->layers.size()), 1, 4);
    TerrainRuns(*terrain, model, layers, runs);
    if (runs.empty()) continue;
    Material ground;  // ground takes the light like any matt surface
    ground.specular = 0.0f;
    if (layers > 1) gpu::BindTexture(*data->mixTexture, kMixUnit);
    std::array<glm::vec4, 4> repeats{};
    for (int i = 0; i < layers; ++i) {
      const Texture* texture = Texture::White().get();
      glm::vec2 tile(10.0f);
      if (i < static_cast<int>(terrain->layers.size())) {
        if (terrain->layers[i].texture) texture = terrain->layers[i].texture.get();
        tile = glm::max(terrain->layers[i].tileSize, glm::vec2(1e-3f));
      }
      gpu::BindTexture(*texture, kLayerUnit + i);
      repeats[i] = glm::vec4(glm::vec2(terrain->size.x, terrain->size.z) / tile, 0.0f, 0.0f);
    }
    UploadInstances({model});
    uint32_t currentFeatures = ~0u;
    ShaderProgram* program = nullptr;
    for (TerrainRun& run : runs) {
      run.batch.material = &ground;
      const uint32_t layerBits = static_cast<uint32_t>(run.layers - 1) << kTerrainLayerShift;
      const uint32_t features = FeaturesFor(ground, run.batch.receiveShadows, nullptr) | kTerrain | layerBits;
      if (features != currentFeatures) {
        currentFeatures = features;
        program = UseSurface(features);
        if (!program) continue;
        SetMaterial(*program, ground);
        program->SetArray("uLayerRepeats", repeats.data(), 4);
      }
      if (!program) continue;
      DrawBatch(run.batch);
      ++stats_->drawCalls;
      stats_->triangles += run.batch.triangles();
    }
  }
}

void GlRenderer::DrawParticles(const SceneFrame& frame, const Camera& camera) {
  // Particles out of view are skipped, and at lower quality a share of the rest
  // (every second or third), which thins the smoke without changing its look.
  Frustum frustum(pass_.viewProjection);
  const float share = std::clamp(quality_.particleShare, 0.0f, 1.0f);
  glm::vec3 right = camera.node().right(), up = camera.node().up();
  particleScratch_.clear();
  particleCounts_.clear();
  static constexpr glm::vec2 kCorners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  int total = 0;
  for (const ParticleEmitter* emitter : frame.emitters) {
    int drawn = 0;
    float kept = 0.0f;
    for (const Particle& p : emitter->particles()) {
      kept += share;
      if (kept < 1.0f) continue;
      kept -= 1.0f;
      float half = emitter->SizeOf(p) * 0.5f;
      if (!frustum.Intersects(Bounds::FromCenterSize(p.position, glm::vec3(2.0f * half)))) continue;
      glm::vec4 colour = emitter->ColorOf(p);
      for (const glm::vec2& corner : kCorners) {
        glm::vec3 position = p.position + (right * corner.x + up * corner.y) * half;
        float vertex[9] = {position.x, position.y, position.z, corner.x * 0.5f + 0.5f, corner.y * 0.5f + 0.5f, colour.x,
                           colour.y,   colour.z,   colour.w};
        particleScratch_.insert(particleScratch_.end(), vertex, vertex + 9);
      }
      ++drawn;
    }
    particleCounts_.push_back(drawn);
    total += drawn;
  }
  if (total == 0) return;
  EnsureParticleCapacity(total);
  glBindVertexArray(particleArray_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVertices_);
  glBufferData(GL_ARRAY_BUFFER, particleScratch_.size() * sizeof(float), particleScratch_.data(), GL_STREAM_DRAW);
  particles_.Use();
  particles_.Set("uViewProjection", pass_.viewProjection);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  int first = 0;
  for (size_t e = 0; e < frame.emitters.size(); ++e) {
    const ParticleEmitter* emitter = frame.emitters[e];
    int count = particleCounts_[e];
    if (count == 0) continue;
    glBlendFuncSeparate(GL_SRC_ALPHA, emitter->additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    particles_.Set("uUseTexture", emitter->texture ? 1 : 0);
    if (emitter->texture) gpu::BindTexture(*emitter->texture, kMainUnit);
    glDrawElements(GL_TRIANGLES, count * 6, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(first) * 6 * sizeof(uint32_t)));
    ++stats_->drawCalls;
    first += count;
  }
  stats_->particles += total;
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void GlRenderer::EnsureParticleCapacity(int quads) {
  if (quads <= particleCapacity_) return;
  particleCapacity_ = std::max(quads, particleCapacity_ * 2);
  std::vector<uint32_t> indices(static_cast<size_t>(particleCapacity_) * 6);
  for (int q = 0; q < particleCapacity_; ++q) {
    uint32_t v = q * 4;
    uint32_t quad[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
    std::memcpy(&indices[static_cast<size_t>(q) * 6], quad, sizeof(quad));
  }
  glBindVertexArray(particleArray_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIndices_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, particleVertices_);
  constexpr GLsizei stride = 9 * sizeof(float);
  glEnableVertexAttribArray(gpu::kPosition);
  glVertexAttribPointer(gpu::kPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(gpu::kUv);
  glVertexAttribPointer(gpu::kUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(gpu::kColor);
  glVertexAttribPointer(gpu::kColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
}

void GlRenderer::PrepareOverlays() {
  StartPixelCount();
  // The scene's last part can be shaded while the overlays are put together.
  if (flushInParts_ && unflushedTriangles_ > 0) {
    glFlush();
    unflushedTriangles_ = 0;
  }
  ResolveScene();
  glBindFramebuffer(GL_FRAMEBUFFER, target_);
  glViewport(0, 0, frameSize_.x, frameSize_.y);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glBindVertexArray(0);
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE0);
}

void GlRenderer::ReadPixelCount() {
  if (!countPixels_ || !canCountPixels_) return;
  // The other query counted the last frame, which the rasteriser has finished by now
  // (the window's swap waited for it); if it has not, the figure is skipped.
  const int last = pixelQuery_ ^ 1;
  GLuint available = 0;
  if (pixelQueryUsed_[last]) glGetQueryObjectuiv(pixelQueries_[last], GL_QUERY_RESULT_AVAILABLE, &available);
  if (!available) return;
  GLuint64 samples = 0;
  glGetQueryObjectui64v(pixelQueries_[last], GL_QUERY_RESULT, &samples);
  stats_->pixelsShaded = static_cast<long long>(samples);
}

void GlRenderer::StartPixelCount() {
  if (counting_ || !countPixels_ || !canCountPixels_) return;
  glBeginQuery(GL_SAMPLES_PASSED, pixelQueries_[pixelQuery_]);
  counting_ = true;
}

void GlRenderer::EndPixelCount() {
  if (!counting_) return;
  glEndQuery(GL_SAMPLES_PASSED);
  pixelQueryUsed_[pixelQuery_] = true;
  pixelQuery_ ^= 1;
  counting_ = false;
}

void GlRenderer::ResolveScene() {
  if (!sceneScaled_ || sceneResolved_) return;
  sceneResolved_ = true;
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneBuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_);
  glBlitFramebuffer(0, 0, sceneSize_.x, sceneSize_.y, 0, 0, frameSize_.x, frameSize_.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, target_);
}

void GlRenderer::FinishFrame() {
  EndPixelCount();
  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  ResolveScene();
  if (!kept_) return;  // drawn in the window already
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, frameSize_.x, frameSize_.y, 0, 0, frameSize_.x, frameSize_.y, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
}

void GlRenderer::HandOverFrame() {
  glFlush();
  unflushedTriangles_ = 0;
}

bool GlRenderer::ReadPixels(Image& out) {
  if (!kept_) return false;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer_);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  Image bottomUp(frameSize_.x, frameSize_.y);
  glReadPixels(0, 0, frameSize_.x, frameSize_.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer_);
  out = Image(frameSize_.x, frameSize_.y);
  size_t row = static_cast<size_t>(frameSize_.x) * 4;
  for (int y = 0; y < frameSize_.y; ++y) {
    std::memcpy(&out.rgba[y * row], &bottomUp.rgba[(frameSize_.y - 1 - y) * row], row);
  }
  for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;  // a screenshot is opaque
  return true;
}

}  // namespace engine
