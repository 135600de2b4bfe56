#include "platform/resources/SceneManager.h"

#include <spdlog/spdlog.h>
#include <fstream>

#include "platform/core/Engine.h"
#include "platform/resources/AssetPaths.h"
#include "platform/resources/SceneFile.h"

namespace engine {

namespace {

std::filesystem::path SceneFilePath(std::string_view name) {
  return AssetPaths::Resolve("scenes/" + std::string(name) + ".json");
}

// Reads a scene file a slice per frame, then switches to it.
class SceneLoader final : public EngineSystem {
 public:
  static constexpr size_t kBytesPerFrame = 256 * 1024;

  void Begin(std::string name, std::shared_ptr<SceneLoadOperation> operation) {
    jobs_.push_back({std::move(name), std::move(operation), {}, 0, 0, false, false, {}});
    Job& job = jobs_.back();
    job.file.open(SceneFilePath(job.name), std::ios::binary | std::ios::ate);
    job.total = job.file ? static_cast<size_t>(job.file.tellg()) : 0;
    job.file.seekg(0);
  }

  void BeginFrame() override {
    for (auto& job : jobs_) {
      if (job.switching) continue;
      if (!job.file.is_open()) {
        Fail(job);
        continue;
      }
      if (job.wholeFileRead) {
        Switch(job);
      } else {
        ReadSlice(job);
      }
    }
  }

  void EndFrame() override {
    std::erase_if(jobs_, [](const Job& job) { return job.switching || job.operation->failed(); });
  }

  // Another scene came in first: the loads the old scene asked for go with it.
  void SceneUnloading(Scene&) override { jobs_.clear(); }

 private:
  struct Job {
    std::string name;
    std::shared_ptr<SceneLoadOperation> operation;
    std::ifstream file;
    size_t total;
    size_t read;
    bool wholeFileRead;
    bool switching;
    std::string text;
  };

  void ReadSlice(Job& job) {
    if (job.file) {
      std::string slice(kBytesPerFrame, '\0');
      job.file.read(slice.data(), static_cast<std::streamsize>(slice.size()));
      if (job.file.bad()) {
        Fail(job);
        return;
      }
      slice.resize(static_cast<size_t>(job.file.gcount()));
      job.read += slice.size();
      job.text += slice;
    }
    job.wholeFileRead = job.read >= job.total || !job.file;
    const float fraction = job.total == 0 ? 1.0f : static_cast<float>(job.read) / static_cast<float>(job.total);
    job.operation->Report(job.wholeFileRead ? 1.0f : fraction, false);
  }

  void Fail(Job& job) {
    spdlog::error("{}: scene \"{}\" could not be read", SceneFilePath(job.name).string(), job.name);
    job.operation->Fail();
  }

  // Done in the frame at whose end the new scene comes in: the scene that asked for the
  // load sees it done once (a loading screen can say so) before it is replaced.
  void Switch(Job& job) {
    job.switching = true;
    // A scene asked for since (it comes in at this frame's end) wins over this older load.
    if (Engine::Current().sceneSwitchPending()) return;
    job.operation->Report(1.0f, true);
    std::string label = SceneFilePath(job.name).string();
    Engine::Current().RequestSceneSwitch(
        job.name, [label, text = std::move(job.text)](Scene& scene) { SceneFile::LoadText(text, label, scene); });
  }

  std::vector<Job> jobs_;
};

}  // namespace

void SceneManager::LoadScene(std::string_view name) {
  std::filesystem::path file = SceneFilePath(name);
  if (!std::filesystem::exists(file)) {
    spdlog::error("{}: scene \"{}\" not found", file.string(), name);
    return;
  }
  Engine::Current().RequestSceneSwitch(std::string(name), [file](Scene& scene) { SceneFile::LoadInto(file, scene); });
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneInBackground(std::string_view name) {
  auto operation = std::make_shared<SceneLoadOperation>();
  if (!SceneExists(name)) {
    spdlog::error("{}: scene \"{}\" not found", SceneFilePath(name).string(), name);
    operation->Fail();
    return operation;
  }
  Engine::Current().System<SceneLoader>().Begin(std::string(name), operation);
  return operation;
}

const std::string& SceneManager::activeSceneName() { return Engine::Current().activeScene().name(); }

bool SceneManager::SceneExists(std::string_view name) { return std::filesystem::exists(SceneFilePath(name)); }

}  // namespace engine
