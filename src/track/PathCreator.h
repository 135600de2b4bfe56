#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "track/TrackNodes.h"

namespace moltarra {

// Parent of the track's path nodes. Every frame it gathers them and names the nodes
// below it "000", "001", ... in hierarchy order.
class PathCreator : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  // The container's own node first, then every active node below it.
  std::vector<engine::Ref<engine::SceneObject>> nodes;

  void OnFrame() override;

 private:
  NumberedNodes numbering_{0, 3};
  glm::vec4 pathColor_{1.0f, 1.0f, 1.0f, 0.2f};
  glm::vec4 nodeColor_{1.0f, 0.92f, 0.016f, 1.0f};
};

}  // namespace moltarra
