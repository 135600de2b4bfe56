/*
 * SetUp saves the current asset root, builds the test's own folder, switches the root to it and
 * then empties the caches. TearDown empties them again before it restores the root and deletes the
 * folder. Tests write their files before the first load of a name, because a cached asset is not
 * read again. The folder is named after the suite and the test, so different tests do not share
 * one.
 */
#pragma once
// A headless engine with the asset folder pointed at a fresh temporary directory,
// and the resource caches emptied, so each test sees only the files it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/Image.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "platform/resources/AssetPaths.h"

namespace moltarra::testing {

class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    previousRoot_ = engine::AssetPaths::Root();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    assets_ = std::filesystem::temp_directory_path() /
              (std::string("moltarra-render-") + test->test_suite_name() + "-" + test->name());
    // Leftovers of a run that stopped before TearDown would otherwise still be found.
    std::filesystem::remove_all(assets_);
    std::filesystem::create_directories(assets_);
    engine::AssetPaths::SetRoot(assets_);
    ClearCaches();
  }
  void TearDown() override {
    ClearCaches();
    engine::AssetPaths::SetRoot(previousRoot_);
    std::filesystem::remove_all(assets_);
  }
  static void ClearCaches() {
    engine::Texture::ClearCache();
    engine::Material::ClearCache();
    engine::Mesh::ClearCache();
  }

  void WriteFile(const std::string& relative, const std::string& text) {
    auto path = assets_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  void WritePng(const std::string& relative, const engine::Image& image) {
    auto path = assets_ / relative;
    std::filesystem::create_directories(path.parent_path());
    // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
    // runs on.
    ASSERT_TRUE(image.SavePng(path));
  }

  engine::Engine engine_{3};
  std::filesystem::path assets_;
  std::filesystem::path previousRoot_;
};

}  // namespace moltarra::testing
