/*
 * Turns registered roots and pointer input into widget events and drawn triangles. BeginFrame
 * hooks up the renderer, then replays the frame's input through HandlePointer, which lays out the
 * roots, hit-tests them from the top down and remembers the pressed object of a pointer in
 * presses_. When the renderer asks for a signature, the Sign functions build the batches, and the
 * Draw functions reuse them through batchBuilt_ and worldBatchBuilt_. Roots and text meshes are
 * held as raw pointers, so they must be removed before they are destroyed.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <utility>

#include <epoxy/gl.h>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/render/FrameSignature.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Collider2D.h"
#include "platform/ui/InputField.h"
#include "platform/ui/SpriteRoot.h"
#include "platform/ui/TextMesh.h"
#include "platform/ui/UiPlacement.h"
#include "platform/ui/UiRenderer.h"
#include "platform/ui/UiRoot.h"
#include "platform/ui/Widget2D.h"

namespace engine::ui {

namespace {

// Calls the given handler method on the object's live PointerHandler components, in component
// order. Liveness is tested just before each call, so a handler can stop a later one from being
// called.
template <class Call>
void Deliver(SceneObject& target, Call call) {
  // Index loop: a handler may add components while it runs.
  for (size_t i = 0; i < target.components().size(); ++i) {
    Component* component = target.components()[i].get();
    auto* handler = dynamic_cast<PointerHandler*>(component);
    if (handler && component->isLive()) call(*handler);
  }
}

bool HasActiveHandler(const SceneObject& object) {
  for (const auto& component : object.components()) {
    if (dynamic_cast<PointerHandler*>(component.get()) && component->isLive()) return true;
  }
  return false;
}

}  // namespace

// An object whose handlers are all not live is passed over, so one of its parents can take the
// event.
SceneObject* PointerHandlerObject(SceneObject* object) {
  for (Node* node = object ? &object->node() : nullptr; node; node = node->parent()) {
    if (HasActiveHandler(node->object())) return &node->object();
  }
  return nullptr;
}

UiSystem::UiSystem() = default;
UiSystem::~UiSystem() = default;

UiSystem& UiSystem::Current() { return Engine::Current().System<UiSystem>(); }

// A second add of the same root is ignored; a duplicate entry would be laid out and drawn twice.
void UiSystem::AddRoot(UiRoot& root) {
  if (std::find(roots_.begin(), roots_.end(), &root) == roots_.end()) roots_.push_back(&root);
}

void UiSystem::RemoveRoot(UiRoot& root) { std::erase(roots_, &root); }

void UiSystem::AddTextMesh(TextMesh& text) {
  if (std::find(textMeshes_.begin(), textMeshes_.end(), &text) == textMeshes_.end()) textMeshes_.push_back(&text);
}

void UiSystem::RemoveTextMesh(TextMesh& text) { std::erase(textMeshes_, &text); }

void UiSystem::SortRoots() {
  // Insertion sort: stable, and no buffer.
  for (size_t i = 1; i < roots_.size(); ++i) {
    // Only strictly greater neighbours move up, so roots of equal order stay in the order they
    // were added: 2, 0, 2, 1 becomes 0, 1, 2, 2 with the first 2 still first.
    UiRoot* moving = roots_[i];
    size_t j = i;
    while (j > 0 && roots_[j - 1]->sortingOrder > moving->sortingOrder) {
      roots_[j] = roots_[j - 1];
      --j;
    }
    roots_[j] = moving;
  }
}

void UiSystem::UpdateLayout() {
  SortRoots();
  for (UiRoot* root : roots_) root->Layout(screenSize_);
}

// Emits in ascending sortingOrder, so the triangles of a higher root come later in the batch and
// cover those below.
const UiBatch& UiSystem::BuildBatch() {
  UpdateLayout();
  batch_.Clear();
  for (UiRoot* root : roots_) root->Emit(batch_);
  return batch_;
}

const UiBatch& UiSystem::BuildWorldBatch() {
  worldBatch_.Clear();
  for (TextMesh* text : textMeshes_) {
    if (text->isLive()) text->Emit(worldBatch_);
  }
  return worldBatch_;
}

// Walks the sorted list backwards, so the highest root answers first. It neither sorts nor lays
// out: callers run UpdateLayout before it, or the hit refers to old positions.
SceneObject* UiSystem::TopObjectAt(glm::vec2 screenPoint) {
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) {
    if (!(*it)->isLive()) continue;
    if (SceneObject* hit = (*it)->HitTest(screenPoint)) return hit;
  }
  return nullptr;
}

SceneObject* UiSystem::ObjectAt(glm::vec2 screenPoint) {
  UpdateLayout();
  return TopObjectAt(screenPoint);
}

// Finds the active press of a pointer or, with create, takes a free slot for it. Null with create
// means all ten slots are taken: that Down is still delivered, but its moves and release find no
// press.
UiSystem::Press* UiSystem::PressOf(int64_t pointerId, bool create) {
  for (Press& press : presses_) {
    if (press.active && press.pointerId == pointerId) return &press;
  }
  if (!create) return nullptr;
  for (Press& press : presses_) {
    if (!press.active) {
      press = Press{pointerId, {}, {}, true};
      return &press;
    }
  }
  return nullptr;
}

// A Down chooses the handler object, and the moves and the Up that follow go to that same object
// wherever the pointer has gone. Works on a copy of the event because pressPosition is filled in
// here.
bool UiSystem::HandlePointer(const PointerEvent& incoming) {
  UpdateLayout();
  PointerEvent event = incoming;
  switch (event.kind) {
    case PointerEvent::Kind::Down: {
      SceneObject* hit = TopObjectAt(event.position);
      SceneObject* handler = PointerHandlerObject(hit);
      if (Press* press = PressOf(event.pointerId, true)) {
        press->handlerObject = handler;
        press->position = event.position;
      }
      event.pressPosition = event.position;
      // Focus follows the press before the handler hears of it. A press on an object without an
      // InputField, or on nothing, takes the focus away.
      InputField* field = handler ? handler->GetComponent<InputField>() : nullptr;
      if (field != focused()) Focus(field);
      if (handler) Deliver(*handler, [&](PointerHandler& h) { h.OnPointerDown(event); });
      onPress.Fire(hit);
      return hit != nullptr;
    }
    case PointerEvent::Kind::Move: {
      Press* press = PressOf(event.pointerId, false);
      // Without a press there is no drag, so a hovering pointer is left to the game.
      if (!press) return false;
      event.pressPosition = press->position;
      SceneObject* handler = press->handlerObject.Get();
      if (handler) Deliver(*handler, [&](PointerHandler& h) { h.OnPointerDrag(event); });
      return handler != nullptr;
    }
    case PointerEvent::Kind::Up: {
      Press* press = PressOf(event.pointerId, false);
      if (!press) return TopObjectAt(event.position) != nullptr;
      event.pressPosition = press->position;
      SceneObject* handler = press->handlerObject.Get();
      // The slot is freed before the handlers run: a handler that sends a new Down for the same
      // pointer then starts a fresh press, and nothing here touches the slot afterwards.
      press->active = false;
      press->handlerObject.Reset();
      if (!handler) return TopObjectAt(event.position) != nullptr;
      Deliver(*handler, [&](PointerHandler& h) { h.OnPointerUp(event); });
      // The up handlers may have moved things: look again where the pointer is now.
      UpdateLayout();
      // Compares the objects that handle the event, not the ones hit: pressing a button's label
      // and releasing on its background is still a click.
      if (PointerHandlerObject(TopObjectAt(event.position)) == handler) {
        Deliver(*handler, [&](PointerHandler& h) { h.OnPointerClick(event); });
      }
      return true;
    }
  }
  return false;
}

// The result is that of the Down; the Up may land elsewhere if a handler moved things. With the
// default pointerId the click shares the mouse's press slot.
bool UiSystem::Click(glm::vec2 screenPoint, int64_t pointerId) {
  PointerEvent down;
  down.kind = PointerEvent::Kind::Down;
  down.position = screenPoint;
  down.pointerId = pointerId;
  const bool hit = HandlePointer(down);
  PointerEvent up = down;
  up.kind = PointerEvent::Kind::Up;
  HandlePointer(up);
  return hit;
}

// Tries the canvas placement first, then the sprite root. When neither applies, out is left
// untouched.
bool UiSystem::ScreenCenterOf(SceneObject& object, glm::vec2& out) {
  UpdateLayout();
  if (auto* element = object.GetComponent<UiPlacement>()) {
    if (auto* canvas = object.FindInParents<Canvas>()) {
      const glm::vec4 centre = element->toCanvas() * glm::vec4(element->rect().center(), 0, 1);
      out = canvas->CanvasToScreen(glm::vec2(centre));
      return true;
    }
  }
  if (auto* root = object.FindInParents<SpriteRoot>()) {
    glm::vec3 centre = object.node().position();
    // A widget's centre comes from its rectangle, since the node sits at the pivot: 100 x 40 with
    // pivot (0, 0) has its centre at (50, 20) from the node.
    if (auto* widget = object.GetComponent<Widget2D>()) {
      centre = object.node().ToWorldPoint(glm::vec3(widget->localRect().center(), 0));
    } else if (auto* collider = object.GetComponent<Collider2D>()) {
      centre = collider->worldCenter();
    }
    out = root->ToScreen(centre);
    return true;
  }
  return false;
}

// The click is hit-tested like any other, so something covering the centre receives it instead.
// True only tells that a screen point was found.
bool UiSystem::ClickObject(SceneObject& object) {
  glm::vec2 at;
  if (!ScreenCenterOf(object, at)) return false;
  Click(at);
  return true;
}

InputField* UiSystem::focused() const { return dynamic_cast<InputField*>(focused_.Get()); }

// focused_ changes before either field is told, so focused() already gives the new field inside
// SetFocused. Focusing the same field again notifies nobody.
void UiSystem::Focus(InputField* field) {
  InputField* current = focused();
  if (current == field) return;
  focused_ = field;
  if (current) current->SetFocused(false);
  if (field) field->SetFocused(true);
}

void UiSystem::HandleTextInput(std::string_view utf8Text) {
  if (InputField* field = focused(); field && !utf8Text.empty()) field->Insert(utf8Text);
}

void UiSystem::HandleKey(UiKey key) {
  InputField* field = focused();
  if (!field) return;
  if (key == UiKey::Backspace) {
    field->Backspace();
  } else {
    // Enter and Escape both just end the editing; the text stays as typed.
    Focus(nullptr);
  }
}

void UiSystem::BeginFrame() {
  // Attaching comes first, so that on the first frame the pointer positions are scaled with the
  // renderer's size and not the default one.
  AttachToRenderer();
  ReadInput();
}

void UiSystem::ReadInput() {
  Input* input = Engine::Current().FindSystem<Input>();
  if (!input) return;
  // Input speaks window coordinates; the UI lays out in drawable pixels.
  const glm::vec2 toScreen = glm::vec2(screenSize_) / glm::vec2(glm::max(input->screenSize(), glm::ivec2(1)));
  for (const engine::PointerEvent& raw : input->pointerEvents()) {
    if (raw.pointerId < 0 && raw.button != 0) continue;  // only the left button presses widgets
    PointerEvent event;
    event.kind = raw.type == engine::PointerEvent::Type::Down ? PointerEvent::Kind::Down
                 : raw.type == engine::PointerEvent::Type::Up ? PointerEvent::Kind::Up
                                                              : PointerEvent::Kind::Move;
    // With a 1280x720 window and a 2560x1440 drawable toScreen is 2, so (100, 50) becomes (200,
    // 100). The lower bound of 1 on the window size prevents a division by zero.
    event.position = raw.position * toScreen;
    event.pointerId = raw.pointerId;
    event.button = raw.button;
    HandlePointer(event);
  }
  // Tested after the pointer events, so text typed in the same frame goes to a field that this
  // frame's press has just focused.
  if (!focused()) return;
  HandleTextInput(input->inputString());
  if (input->GetKeyDown(Key::Backspace)) HandleKey(UiKey::Backspace);
  if (input->GetKeyDown(Key::Return)) HandleKey(UiKey::Enter);
  if (input->GetKeyDown(Key::Escape)) HandleKey(UiKey::Escape);
}

// Without a window only the screen size is copied, every frame, and no GL object is made. With
// one, the callbacks are added once per RenderSystem, which attachedTo_ remembers; adding them
// again would draw the UI twice. They capture this and the render system by pointer, so both must
// exist whenever they are called.
void UiSystem::AttachToRenderer() {
  RenderSystem* render = Engine::Current().FindSystem<RenderSystem>();
  if (!render) return;
  if (!render->window()) {
    SetScreenSize(render->screenSize());
    return;
  }
  if (attachedTo_ == render) return;
  attachedTo_ = render;
  SetScreenSize(render->screenSize());
  if (!renderer_) renderer_ = std::make_unique<UiRenderer>();
  render->AddOverlay([this](glm::ivec2 size) { DrawOverlay(size); }, 100,
                     [this, render](FrameSignature& signature) { SignOverlay(render->screenSize(), signature); });
  render->AddWorldDrawer([this](const WorldDrawContext& context) { DrawWorld(context); }, 100,
                         [this](FrameSignature& signature) { SignWorld(signature); });
}

namespace {

// Adds what decides the picture: the vertices, and each command's texture and vertex range. The
// texture's version is included because its pixels can change while the vertices stay the same.
void SignBatch(const UiBatch& batch, FrameSignature& signature) {
  signature.Add(batch.vertices().size());
  signature.AddBytes(batch.vertices().data(), batch.vertices().size() * sizeof(UiVertex));
  for (const UiDrawCommand& command : batch.commands()) {
    signature.Add(command.texture);
    signature.Add(command.texture ? command.texture->version : 0);
    signature.Add(command.first);
    signature.Add(command.count);
  }
}

}  // namespace

void UiSystem::SignOverlay(glm::ivec2 drawableSize, FrameSignature& signature) {
  SetScreenSize(drawableSize);
  BuildBatch();
  batchBuilt_ = true;
  SignBatch(batch_, signature);
}

void UiSystem::SignWorld(FrameSignature& signature) {
  BuildWorldBatch();
  worldBatchBuilt_ = true;
  SignBatch(worldBatch_, signature);
}

void UiSystem::DrawOverlay(glm::ivec2 drawableSize) {
  SetScreenSize(drawableSize);
  // Takes the batch that signing built and clears the flag at once, so a later draw without a
  // signature builds its own.
  if (!std::exchange(batchBuilt_, false)) BuildBatch();
  worldBatchBuilt_ = false;  // the frame's cameras have all drawn
  renderer_->Draw(batch_, UiRenderer::ScreenToClip(screenSize_));
}

void UiSystem::DrawWorld(const WorldDrawContext& context) {
  if (textMeshes_.empty()) return;
  // The signed batch serves each camera of the frame; DrawOverlay clears the flag. Unsigned, the
  // batch is rebuilt on every call.
  if (!worldBatchBuilt_) BuildWorldBatch();
  if (worldBatch_.vertices().empty()) return;
  // The state found here is put back after the draw, as other drawers share the context. With
  // depth writes off the text cannot hide what is drawn behind it later, and with culling off it
  // shows from both sides.
  GLboolean depthWrites = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  const GLboolean culling = glIsEnabled(GL_CULL_FACE);
  const GLboolean blending = glIsEnabled(GL_BLEND);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  renderer_->Draw(worldBatch_, context.viewProjection);
  glDepthMask(depthWrites);
  if (culling) glEnable(GL_CULL_FACE);
  if (!blending) glDisable(GL_BLEND);
}

}  // namespace engine::ui
