#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Progress of a scene loaded in the background: 1 once the whole file is read, done in the
// next frame, at whose end the new scene replaces the active one. A scene whose file cannot be
// read fails instead and is never done: whoever waits for it stops waiting.
class SceneLoadOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }
  // Set by the loader.
  void Report(float progress, bool done) {
    progress_ = progress;
    done_ = done;
  }
  void Fail() { failed_ = true; }

 private:
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
};

// Loads assets/scenes/NAME.json as the active scene.
class SceneManager {
 public:
  // Takes effect at the end of this frame.
  static void LoadScene(std::string_view name);
  // Reads the file over the next frames (progress 0..1) and switches a frame after it has it all.
  static std::shared_ptr<SceneLoadOperation> LoadSceneInBackground(std::string_view name);
  static const std::string& activeSceneName();
  static bool SceneExists(std::string_view name);
};

}  // namespace engine
