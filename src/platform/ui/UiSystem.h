#pragma once
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/EngineSystem.h"
#include "platform/core/Object.h"
#include "platform/ui/UiBatch.h"
#include "platform/ui/UiTypes.h"

namespace engine {
class FrameSignature;
class SceneObject;
struct WorldDrawContext;
}  // namespace engine

namespace engine::ui {

class InputField;
class TextMesh;
class UiRoot;
class UiRenderer;

enum class UiKey { Backspace, Enter, Escape };

// The engine's UI: lays out every canvas and sprite root, hands pointer events to the
// widgets under the pointer, routes typed text to the focused input field and draws the
// whole UI over the 3D frame when there is a window. Without a window it still lays out
// and dispatches, so tests can press buttons.
class UiSystem : public EngineSystem {
 public:
  UiSystem();
  ~UiSystem() override;

  static UiSystem& Current();

  // The screen (window drawable) size that layout and pointer positions refer to. The
  // renderer sets it every frame; headless runs keep 1280x720 unless told otherwise.
  void SetScreenSize(glm::ivec2 size) { screenSize_ = glm::max(size, glm::ivec2(1)); }
  glm::ivec2 screenSize() const { return screenSize_; }

  // Pointer input from the window (or a script). Returns true when the event hit a UI
  // element (or belongs to a press that did), so game input can ignore it.
  bool HandlePointer(const PointerEvent& event);
  // Typed text (UTF-8) and editing keys, for the focused input field.
  void HandleTextInput(std::string_view utf8);
  void HandleKey(UiKey key);

  // A press and release at a screen point, through the same path as real input.
  bool Click(glm::vec2 screenPoint, int64_t pointerId = -1);
  // Clicks the centre of an object's widget (its rectangle, sprite or 2D collider). False
  // when the object has no place on screen.
  bool ClickObject(SceneObject& object);
  // The screen point at the centre of an object's widget.
  bool ScreenCenterOf(SceneObject& object, glm::vec2& out);
  // The top-most object under a screen point, or null.
  SceneObject* ObjectAt(glm::vec2 screenPoint);
  bool IsPointerOverUi(glm::vec2 screenPoint) { return ObjectAt(screenPoint) != nullptr; }

  // Every press as it begins, after the widget under it had it, with the top-most object
  // under the pointer (null when the press is on the game itself).
  UiEvent<SceneObject*> onPress;

  InputField* focused() const;
  void Focus(InputField* field);

  // Lays out every root and builds the frame's triangles in screen pixels.
  const UiBatch& BuildBatch();
  const UiBatch& batch() const { return batch_; }
  void UpdateLayout();

  // Roots and 3D texts register themselves while enabled.
  void AddRoot(UiRoot& root);
  void RemoveRoot(UiRoot& root);
  void AddTextMesh(TextMesh& text);
  void RemoveTextMesh(TextMesh& text);
  // The 3D texts' triangles in world units.
  const UiBatch& BuildWorldBatch();

  void BeginFrame() override;

 private:
  void SortRoots();
  void AttachToRenderer();
  void DrawOverlay(glm::ivec2 drawableSize);
  // What the overlay and the world drawer would draw, for the frame's signature. The
  // batches built here are the ones drawn, when the frame is drawn.
  void SignOverlay(glm::ivec2 drawableSize, FrameSignature& signature);
  void SignWorld(FrameSignature& signature);

  struct Press {
    int64_t pointerId = 0;
    Ref<SceneObject> handlerObject;
    glm::vec2 position{0.0f};
    bool active = false;
  };
  Press* PressOf(int64_t pointerId, bool create);
  SceneObject* TopObjectAt(glm::vec2 screenPoint);
  void ReadInput();
  void DrawWorld(const WorldDrawContext& context);

  std::vector<UiRoot*> roots_;
  std::vector<TextMesh*> textMeshes_;
  UiBatch worldBatch_;
  glm::ivec2 screenSize_{1280, 720};
  UiBatch batch_;
  std::array<Press, 10> presses_;
  Ref<Component> focused_;
  std::unique_ptr<UiRenderer> renderer_;
  const void* attachedTo_ = nullptr;
  bool batchBuilt_ = false;       // batch_ was built for this frame's signature
  bool worldBatchBuilt_ = false;  // likewise worldBatch_
};

// The first object from `object` up through its parents that has an active pointer
// handler, or null.
SceneObject* PointerHandlerObject(SceneObject* object);

}  // namespace engine::ui
