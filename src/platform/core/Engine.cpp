/*
 * Runs the game loop over two running scenes, the active one and the persistent one, and gives
 * each system its turn between their hooks. Tick takes a frame from queued starts through fixed
 * steps, frame hooks, coroutines, late hooks and rendering to the end-of-frame work, where
 * destructions are carried out and a requested scene switch happens. The free functions at the end
 * pick the right scene or the current engine and forward to it.
 */
#include "platform/core/Engine.h"
#include "platform/core/Node.h"

#include <spdlog/spdlog.h>
#include <algorithm>
#include <chrono>
#include <ctime>

namespace engine {

namespace {
Engine* current = nullptr;

using Clock = std::chrono::steady_clock;
double SecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}
// The calling thread's processor time so far.
double ThreadProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
}  // namespace

Engine::Engine(uint64_t seed) : random_(seed), previous_(current) {
  // Set before the scenes are made, so that Current() already answers with this engine. The engine
  // that was current is remembered and comes back in the destructor, so nested engines must be
  // destroyed in reverse order of creation.
  current = this;
  persistent_ = std::make_unique<Scene>("KeptAcrossScenes");
  holding_ = std::make_unique<Scene>("Templates", false);
  active_ = std::make_unique<Scene>("Untitled");
}

Engine::~Engine() {
  // Hooks run during teardown may call Current(), which has to mean the engine being torn down.
  current = this;
  // Objects that outlive scenes go first, while the scene they worked on is still whole.
  persistent_->DestroyAllNow();
  active_->DestroyAllNow();
  active_.reset();
  persistent_.reset();
  holding_.reset();
  // Systems go after all the scenes, because component teardown may still call into them.
  systems_.clear();
  current = previous_;
}

Engine& Engine::Current() { return *current; }

size_t Engine::NewSystemSlot() {
  // The counter is shared by all engines: a system class has the same slot number in each, while
  // the pointers in the slots belong to one engine.
  static size_t next = 0;
  return next++;
}
bool Engine::HasCurrent() { return current != nullptr; }

void Engine::RequestSceneSwitch(std::string name, std::function<void(Scene&)> build) {
  // A second request before the switch replaces the first.
  pendingSwitch_ = std::make_unique<PendingSwitch>(PendingSwitch{std::move(name), std::move(build)});
}

void Engine::KeepAcrossScenes(SceneObject& object) {
  // The whole tree moves, not just the given object, so its parents and siblings survive scene
  // loads too.
  Node* root = object.node().root();
  SceneObject& rootObject = root->object();
  if (&rootObject.scene() == persistent_.get()) return;
  rootObject.scene().MoveTree(rootObject, *persistent_);
}

void Engine::Tick(float realDeltaTime) {
  const Clock::time_point start = Clock::now();
  frameCost_ = FrameCost{};
  time_.BeginFrame(realDeltaTime);
  for (auto& system : systems_) system->BeginFrame();
  // Starts are flushed before the fixed steps, again before the frame hooks and again before the
  // late hooks, so a component queued in one phase gets OnStart before the next.
  FlushStarts();
  RunFixedSteps();
  FlushStarts();
  persistent_->RunFrame();
  active_->RunFrame();
  coroutines_.Update();
  for (auto& system : systems_) system->AfterFrame();
  FlushStarts();
  persistent_->RunLateFrame();
  active_->RunLateFrame();
  const Clock::time_point renderStart = Clock::now();
  // With no window nothing is drawn, and the thread's processor clock, a call into the
  // kernel each time, is left unread.
  const bool drawn = watched_;
  const double renderProcessorStart = drawn ? ThreadProcessorSeconds() : 0.0;
  for (auto& system : systems_) system->Render();
  if (drawn) frameCost_.renderProcessor = ThreadProcessorSeconds() - renderProcessorStart;
  const Clock::time_point renderEnd = Clock::now();
  EndOfFrame();
  frameCost_.render = SecondsBetween(renderStart, renderEnd);
  // Logic time is what remains of the total: a 10 ms frame with 4 ms of rendering and 2 ms of
  // physics leaves 4 ms.
  frameCost_.logic = SecondsBetween(start, Clock::now()) - frameCost_.render - frameCost_.physics;
}

void Engine::RunFixedSteps() {
  // May run no step or several in one frame. Both scenes finish their hooks before the systems
  // advance, so physics sees the changes made by every component in that step.
  while (time_.NextFixedStep()) {
    persistent_->RunFixedStep();
    active_->RunFixedStep();
    const Clock::time_point stepStart = Clock::now();
    for (auto& system : systems_) system->AfterFixedStep(time_.fixedStepTime());
    frameCost_.physics += SecondsBetween(stepStart, Clock::now());
  }
  time_.EndFixedSteps();
}

void Engine::QueueStart(Component& component) { pendingStarts_.emplace_back(&component); }

void Engine::FlushStarts() {
  while (!pendingStarts_.empty()) {
    // OnStart may queue further components, so the batch is moved out before it is walked; the
    // outer loop then runs the newcomers in the same flush.
    auto batch = std::move(pendingStarts_);
    pendingStarts_.clear();
    for (auto& ref : batch) {
      Component* c = ref.Get();
      // A component that is gone, not live or about to be destroyed leaves the queue without its
      // OnStart.
      if (!c || !c->isLive() || c->destroyRequested()) continue;
      c->RunStartOnce();
    }
  }
}

void Engine::DestroyLater(SceneObject& object, double seconds) {
  // The due moment is on the game clock: asked for at 12.0 with 1.5 seconds, the object goes at
  // the end of the first frame whose time reaches 13.5.
  timedDestroys_.emplace_back(&object, time_.time() + seconds);
}

void Engine::EndOfFrame() {
  double now = time_.time();
  for (auto& [ref, due] : timedDestroys_) {
    if (SceneObject* o = ref.Get(); o && now >= due) {
      o->scene().RequestDestroy(*o);
      ref.Reset();
    }
  }
  std::erase_if(timedDestroys_, [](const auto& entry) { return entry.first.Empty(); });
  bool any = true;
  // Destroying objects in one scene can request destruction in the other, so both are flushed
  // until neither reports work. The persistent flush stands left of the || so that it is never
  // short-circuited away.
  while (any) {
    any = active_->FlushDestroyed();
    any = persistent_->FlushDestroyed() || any;
  }
  for (auto& system : systems_) system->EndFrame();
  // Comes last, once the systems have closed the frame with the old scene still in place.
  if (pendingSwitch_) SwitchScene();
}

void Engine::SwitchScene() {
  // Taking the request out first leaves the member empty, so a switch requested by an OnDestroy
  // hook or by build is kept for later instead of being lost.
  auto request = std::move(pendingSwitch_);
  // Systems hear of the unloading while the scene's objects still exist, so they can let go of
  // them.
  for (auto& system : systems_) system->SceneUnloading(*active_);
  active_->DestroyAllNow();
  active_ = std::make_unique<Scene>(request->name);
  if (request->build) request->build(*active_);
}

SceneObject* Engine::Find(std::string_view name) const {
  // The active scene wins when both hold a match.
  if (SceneObject* o = active_->Find(name)) return o;
  return persistent_->Find(name);
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
  if (SceneObject* o = active_->FindWithTag(tag)) return o;
  return persistent_->FindWithTag(tag);
}

std::vector<SceneObject*> Engine::FindAllWithTag(std::string_view tag) const {
  auto found = active_->FindAllWithTag(tag);
  auto more = persistent_->FindAllWithTag(tag);
  found.insert(found.end(), more.begin(), more.end());
  return found;
}

SceneObject* CreateObject(std::string name, Node* parent) {
  // A child joins its parent's scene, so an object made under a persistent parent is persistent as
  // well; without a parent it goes to the active scene.
  Scene& scene = parent ? parent->object().scene() : Engine::Current().activeScene();
  return scene.CreateObject(std::move(name), parent);
}

SceneObject* Instantiate(const SceneObject& original, Node* parent) {
  Scene& scene = parent ? parent->object().scene() : Engine::Current().activeScene();
  return scene.Instantiate(original, parent);
}

SceneObject* Instantiate(const SceneObject& original, const glm::vec3& position, const glm::quat& rotation,
                         Node* parent) {
  Scene& scene = parent ? parent->object().scene() : Engine::Current().activeScene();
  return scene.Instantiate(original, position, rotation, parent);
}

void Destroy(SceneObject* object) {
  if (object) object->scene().RequestDestroy(*object);
}

void Destroy(Component* component) {
  if (component) component->object().scene().RequestDestroy(*component);
}

void DestroyAfter(SceneObject* object, float seconds) {
  if (object) Engine::Current().DestroyLater(*object, seconds);
}

}  // namespace engine
