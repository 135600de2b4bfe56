#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace engine {
class Camera;
}

namespace moltarra {

// Cycles the race's views: the chase camera, then every camera mounted on this object
// or below it. One camera, and its audio listener, is on at a time. The V key and the
// HUD's camera button step to the next one.
class CameraSwitcher : public engine::Component {
 public:
  static void Describe(engine::Fields& f);

  void OnStart() override;
  void OnFrame() override;
  void OnDestroy() override;

  void SwitchCamera();
  void EnableCamera(int cameraIndex);

  const std::vector<engine::Ref<engine::Camera>>& cameras() const { return cameras_; }
  int index() const { return index_; }

 private:
  void BuildCameraList();

  std::vector<engine::Ref<engine::Camera>> cameras_;
  int index_ = 0;
};

}  // namespace moltarra
