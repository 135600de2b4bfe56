#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/store/Store.h"

namespace testing_support {

// A fresh temporary directory, removed with the object (even if a test took its write access away).
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "moltarra-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A headless engine with a real store in a temporary directory.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : store_(temp_.path() / "settings.db"), engine_(1234) { engine::Store::SetCurrent(&store_); }
  ~EngineTest() override { engine::Store::SetCurrent(nullptr); }

  // Runs frames of 1/60 s (or the given length).
  void Frames(int count, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < count; ++i) engine_.Tick(dt);
  }
  // Runs frames until that much game time has passed.
  void Seconds(double seconds, float dt = 1.0f / 60.0f) {
    double end = engine_.time().time() + seconds;
    while (engine_.time().time() < end - 1e-9) engine_.Tick(dt);
  }

  engine::Engine& engine() { return engine_; }
  engine::Store& store() { return store_; }
  engine::Scene& scene() { return engine_.activeScene(); }
  const std::filesystem::path& tempDir() const { return temp_.path(); }

 private:
  TempDir temp_;
  engine::Store store_;
  engine::Engine engine_;
};

}  // namespace testing_support
