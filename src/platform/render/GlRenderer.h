#pragma once
// The GL side of the renderer (RenderSystem owns one while it has a window).
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/DrawList.h"
#include "platform/render/Image.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ShaderProgram.h"

namespace engine {

class Camera;
class Light;
class Material;
class ParticleEmitter;
class Terrain;

// Everything of the running scenes that one frame draws.
struct SceneFrame {
  DrawList draws;
  std::vector<const Terrain*> terrains;
  std::vector<const ParticleEmitter*> emitters;
  std::vector<const Light*> lights;
  Environment environment;
};

class GlRenderer {
 public:
  static constexpr int kMaxPointLights = 3;

  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  bool Initialise(std::string& error);
  void SetQuality(const QualitySettings& quality) { quality_ = quality; }
  void CountPixels(bool on) { countPixels_ = on; }

  // `keep`: draw into a frame of our own that ReadPixels can read back, copied to the
  // window at the end; else straight into the window's framebuffer.
  void BeginFrame(glm::ivec2 drawableSize, RenderStats& stats, bool keep);
  // Fits the sun's shadow map around the view of `focus` and draws the shadow casters.
  void RenderShadows(const SceneFrame& frame, const Camera* focus);
  // A simple view that clears its own picture (an inset such as the minimap) is drawn anew
  // every second frame only, and shown from the frame after (a picture from an earlier frame
  // is finished, so showing it never waits); a new size is drawn and shown at once.
  // `insetsAbove`: insets shown next, straight over this camera's view, which leaves the
  // pixels under their pictures unshaded.
  void RenderCamera(const Camera& camera, const SceneFrame& frame,
                    const std::function<void(const WorldDrawContext&)>& worldDrawers,
                    std::span<Camera* const> insetsAbove = {});
  // Draws an inset's own picture when one is due, ahead of the view it is shown in, so the
  // rasteriser shades it while the main view is still being sent; RenderCamera then only
  // shows it (and draws it first if this was not called).
  void DrawInset(const Camera& camera, const SceneFrame& frame,
                 const std::function<void(const WorldDrawContext&)>& worldDrawers);
  static bool IsInset(const Camera& camera);
  // This frame's insets are drawn anew whenever they are not drawn in it already (the picture
  // has stopped changing: they catch up before frames are left out).
  void CatchUpInsets() { catchUpInsets_ = true; }
  // Clears the whole frame (before cameras that leave parts of it untouched).
  void ClearFrame(const glm::vec4& colour);
  void PrepareOverlays();
  // Copies a kept frame to the window's framebuffer.
  void FinishFrame();
  // Starts the shading of everything sent so far, without waiting for it.
  void HandOverFrame();
  bool ReadPixels(Image& out);

 private:
  struct Batch {
    const Mesh* mesh;
    int subMesh;
    const Material* material;
    bool receiveShadows;
    int firstInstance;
    int instanceCount;
    int subMeshCount = 1;                 // sub-meshes from `subMesh` on, drawn as one
    const glm::vec4* partRows = nullptr;  // a mesh packed from parts: their matrices (DrawItem)
    int partCount = 0;
    int indexCount() const;
    int triangles() const { return indexCount() / 3 * instanceCount; }
  };
  struct LightSetup {
    glm::vec3 sunDirection{0, -1, 0};
    glm::vec3 sunColour{0.0f};
    int pointCount = 0;
    glm::vec4 pointPositions[kMaxPointLights]{};
    glm::vec3 pointColours[kMaxPointLights]{};
  };
  // One compiled combination of the surface shader's features.
  struct SurfaceVariant {
    ShaderProgram program;
    bool built = false;
    uint64_t passStamp = 0;  // the camera pass whose uniforms it holds
  };
  // What every surface drawn by the current camera shares.
  struct Pass {
    glm::mat4 viewProjection{1.0f};
    glm::vec3 eye{0.0f};
    const SceneFrame* frame = nullptr;
    LightSetup lights;
    bool plain = false;  // a simple view: no shadows, highlights, point lights or particles
    uint64_t stamp = 0;
  };

  // An inset camera's own picture (its colour a texture, drawn into the frame).
  struct InsetPicture {
    uint32_t frameBuffer = 0, colour = 0, depth = 0;
    glm::ivec2 size{0, 0};
    uint64_t drawnFrame = 0;  // 0: holds no picture of the current size
    double drawnAt = 0.0;     // real time, seconds
  };
  // Two pictures taking turns: one shown while the other is drawn.
  struct InsetPictures {
    InsetPicture buffers[2];
    int newest = 0;
    uint64_t usedFrame = 0;
  };
  void DeleteInsetPictures(InsetPictures& pictures);
  bool InsetDue(const InsetPicture& newest, double now) const;
  // The picture an inset shows this frame; null when it has none.
  const InsetPicture* ShownPicture(const Camera& camera) const;
  // Sets the depth under the pictures of the insets above to the nearest, so nothing the view
  // draws there is shaded: the opaque pictures cover all of it later.
  void ReserveInsetRects(std::span<Camera* const> insetsAbove, glm::ivec4 viewRect);
  // Draws a finished picture into `rect` of the cameras' target.
  void DrawPicture(uint32_t texture, glm::ivec4 rect);
  // One camera's view into `rect` of the framebuffer `target` (of `targetSize`).
  void DrawView(const Camera& camera, const SceneFrame& frame,
                const std::function<void(const WorldDrawContext&)>& worldDrawers, uint32_t target, glm::ivec4 rect,
                glm::ivec2 targetSize, std::span<Camera* const> insetsAbove = {});
  void ForgetUnusedInsets();
  bool EnsureFrameTarget(glm::ivec2 size);
  bool EnsureSceneTarget(glm::ivec2 size);
  // Scales the cameras' picture up into the frame, once, before the overlays.
  void ResolveScene();
  void EnsureShadowMap(int size);
  void BindShadowMap();
  LightSetup ChooseLights(const SceneFrame& frame) const;
  uint32_t FeaturesFor(const Material& material, bool receiveShadows, const Mesh* mesh) const;
  // The program for a feature set, set up for the current pass; null if it cannot be built.
  ShaderProgram* UseSurface(uint32_t features);
  void SetPassUniforms(ShaderProgram& program);
  void SetMaterial(ShaderProgram& program, const Material& material);
  void ApplyBlend(const Material& material);
  void UploadInstances(const std::vector<glm::mat4>& matrices);
  // A packed mesh's part matrices, unless the program holds them already.
  static void SetParts(ShaderProgram& program, const Batch& batch, const glm::vec4*& current);
  // `inParts`: on a software rasteriser, long batches go in parts with flushes between.
  void DrawBatch(const Batch& batch, bool inParts = true);
  // Hands the work so far to a software rasteriser once enough triangles are waiting.
  void CountForFlush(int triangles);
  void BuildOpaqueBatches(std::vector<const DrawItem*>& opaque);
  // Whether `next` goes on from `run`: the following sub-meshes of the same mesh, drawn
  // once at the same place with the same material and shadows.
  static bool ContinuesRun(const Batch& run, const Batch& next, const glm::mat4& runModel, const glm::mat4& nextModel);
  // Joins neighbouring sub-mesh batches into one draw each (a long mesh made in parts,
  // whose parts in view follow one another); `nearest`, when given, is kept in step.
  static void MergeSubMeshRuns(std::vector<Batch>& batches,
                               const std::function<const glm::mat4&(const Batch&)>& modelOf,
                               std::vector<float>* nearest = nullptr);
  // The item with its mesh's version `steps` coarser, or as coarse as it has (kept in
  // coarseItems_); the item itself when it has none.
  const DrawItem* Coarser(const DrawItem& item, int steps);
  void DrawBatches(size_t first, size_t last);
  void DrawTerrains(const SceneFrame& frame);
  // A run of a terrain's chunks drawn as one, reading `layers` of its ground layers.
  struct TerrainRun {
    Batch batch;
    int layers;
  };
  // The runs of a terrain's chunks in view, each one draw: neighbours that share the
  // shadow variant and the layers read go together. Chunks that show only the first of
  // the terrain's `layers` read that one.
  void TerrainRuns(const Terrain& terrain, const glm::mat4& model, int layers, std::vector<TerrainRun>& runs) const;
  void DrawParticles(const SceneFrame& frame, const Camera& camera);
  void EnsureParticleCapacity(int quads);
  // The count covers the cameras and overlays, not the shadow map.
  void ReadPixelCount();
  void StartPixelCount();
  void EndPixelCount();

  std::unordered_map<uint32_t, SurfaceVariant> surfaces_;
  ShaderProgram depth_;
  ShaderProgram depthParts_;  // for meshes packed from parts
  ShaderProgram particles_;
  ShaderProgram picture_;
  uint32_t pictureArray_ = 0;  // no vertex data: the picture's shader makes its corners

  uint32_t frameBuffer_ = 0, colourBuffer_ = 0, depthBuffer_ = 0;
  glm::ivec2 frameSize_{1, 1};      // the frame being drawn
  glm::ivec2 offscreenSize_{0, 0};  // the kept frame's buffers
  uint32_t target_ = 0;             // the framebuffer drawn into: the kept frame's or the window's (0)
  bool kept_ = false;
  // Below a render scale of 1 the cameras draw into a smaller buffer of their own,
  // scaled up into the frame under the full-size overlays.
  uint32_t sceneBuffer_ = 0, sceneColour_ = 0, sceneDepth_ = 0;
  glm::ivec2 sceneBufferSize_{0, 0};
  glm::ivec2 sceneSize_{1, 1};  // what the cameras draw at
  uint32_t sceneTarget_ = 0;    // and where: target_, or the scene buffer
  bool sceneScaled_ = false;
  bool sceneResolved_ = false;
  std::unordered_map<const Camera*, InsetPictures> insets_;
  uint64_t frameNumber_ = 0;
  bool catchUpInsets_ = false;
  uint32_t shadowFrameBuffer_ = 0, shadowTexture_ = 0;
  int shadowMapSize_ = 0;
  bool shadowMapSmooth_ = true;
  uint32_t instanceBuffer_ = 0;
  uint32_t particleArray_ = 0, particleVertices_ = 0, particleIndices_ = 0;
  int particleCapacity_ = 0;

  // Two occlusion queries taking turns: one counts this frame while the last one's result is read.
  uint32_t pixelQueries_[2] = {0, 0};
  bool pixelQueryUsed_[2] = {false, false};
  int pixelQuery_ = 0;
  bool countPixels_ = false;
  bool counting_ = false;
  bool canCountPixels_ = false;
  bool flushInParts_ = false;
  bool baseInstance_ = false;  // draws choose their instances without moving the vertex arrays' pointers
  int unflushedTriangles_ = 0;
  bool shadowsOn_ = false;
  glm::mat4 lightViewProjection_{1.0f};
  float shadowDepthBias_ = 0.0f;
  float shadowDistance_ = 0.0f;  // the shadow light's, scaled by the quality
  QualitySettings quality_ = QualitySettings::For(RenderQuality::High);
  const Light* shadowLight_ = nullptr;
  Pass pass_;
  RenderStats* stats_ = nullptr;
  uint64_t context_ = 0;

  std::vector<glm::mat4> instanceScratch_;
  std::vector<DrawItem> coarseItems_;
  std::vector<Batch> batchScratch_;
  std::vector<float> particleScratch_;
  std::vector<int> particleCounts_;  // per emitter, drawn this pass
};

}  // namespace engine
