#include "camera/CameraSwitcher.h"

#include "camera/PlayerCamera.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace moltarra {

MOLTARRA_COMPONENT(CameraSwitcher);

namespace {

void SwitchView(engine::Camera& camera, bool on) {
  camera.SetEnabled(on);
  if (auto* listener = camera.GetComponent<engine::AudioListener>()) listener->SetEnabled(on);
}

// Cameras on the active part of a hierarchy, depth first, the top node's own first.
void CollectCameras(engine::Node& node, std::vector<engine::Camera*>& out) {
  if (!node.object().activeOwn()) return;
  if (auto* camera = node.object().GetComponent<engine::Camera>()) out.push_back(camera);
  for (engine::Node* child : node.children()) CollectCameras(*child, out);
}

}  // namespace

void CameraSwitcher::Describe(engine::Fields& f) { f.Op("SwitchCamera", &CameraSwitcher::SwitchCamera); }

void CameraSwitcher::OnStart() {
  BuildCameraList();
  EnableCamera(0);
}

void CameraSwitcher::BuildCameraList() {
  cameras_.clear();
  if (auto* chase = engine::FindComponent<PlayerCamera>()) {
    if (auto* camera = chase->GetComponent<engine::Camera>()) cameras_.emplace_back(camera);
  }
  std::vector<engine::Camera*> mounted;
  CollectCameras(node(), mounted);
  for (engine::Camera* camera : mounted) {
    if (!cameras_.empty() && cameras_.front().Get() == camera) continue;  // the chase camera is listed once
    camera->depth = -1;
    cameras_.emplace_back(camera);
  }
}

void CameraSwitcher::OnFrame() {
  if (engine::Input::Current().GetKeyDown(engine::Key::V)) SwitchCamera();
}

void CameraSwitcher::SwitchCamera() {
  index_ += 1;
  if (index_ >= static_cast<int>(cameras_.size())) index_ = 0;
  EnableCamera(index_);
}

void CameraSwitcher::EnableCamera(int cameraIndex) {
  for (size_t j = 0; j < cameras_.size(); ++j) {
    if (engine::Camera* camera = cameras_[j].Get()) SwitchView(*camera, static_cast<int>(j) == cameraIndex);
  }
}

void CameraSwitcher::OnDestroy() {
  // Leave the chase view on. With no camera in the list there is nothing to switch back.
  if (!cameras_.empty() && cameras_.front()) SwitchView(*cameras_.front(), true);
}

}  // namespace moltarra
