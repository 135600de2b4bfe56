#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "track/TrackNodes.h"

namespace moltarra {

// Parent of the grid slots. Every frame it gathers them and names the slots below it
// "01", "02", ... in hierarchy order.
class SpawnpointContainer : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  // The container's own node first, then every active node below it.
  std::vector<engine::Ref<engine::SceneObject>> spawnpoints;
  glm::vec4 spawnpointColor{1.0f, 0.0f, 0.0f, 0.5f};

  void OnFrame() override;

 private:
  NumberedNodes numbering_{1, 2};
};

}  // namespace moltarra
