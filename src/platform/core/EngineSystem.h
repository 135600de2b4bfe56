#pragma once

namespace engine {

class Scene;

// A part of the engine that takes its turn in the frame loop (physics, rendering, audio...).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void BeginFrame() {}
  virtual void AfterFixedStep(float /*dt*/) {}  // after every component's fixed-step hook
  virtual void AfterFrame() {}                  // after the per-frame hooks and sequences
  virtual void Render() {}
  virtual void EndFrame() {}
  virtual void SceneUnloading(Scene& /*scene*/) {}
};

}  // namespace engine
