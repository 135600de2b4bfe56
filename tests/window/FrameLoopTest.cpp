// The windowed frame loop run as the player runs it: the program in a window (under
// Xvfb in test runs), with its frame statistics and its frame limiter.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/render/Image.h"
#include "support/EngineFixture.h"
#include "support/GameProcess.h"

namespace {

using testing_support::RunGame;

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The counts of the log's "Frame statistics of the run: N frames (M drawn)" line; false when the
// log has no such line.
bool ReadFrameCounts(const std::string& log, int& frames, int& drawn) {
  const std::string line = "Frame statistics of the run: ";
  const size_t at = log.find(line);
  return at != std::string::npos &&
         std::sscanf(log.c_str() + at + line.size(), "%d frames (%d drawn)", &frames, &drawn) == 2;
}

class FrameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
  }
  testing_support::TempDir dir_;
  std::string data_ = " --data-dir " + dir_.path().string();
};

TEST_F(FrameLoopTest, AWindowedRaceReportsItsFrameTimesAndWhereTheyWent) {
  auto report = dir_.path() / "report.json";
  ASSERT_EQ(RunGame("--autopilot --seed 5 --seconds 3 --max-fps 0 --report " + report.string() + data_), 0);
  auto json = nlohmann::json::parse(ReadFile(report));
  ASSERT_TRUE(json.contains("frames")) << json.dump(2);
  const auto& frames = json["frames"];
  EXPECT_GT(frames["count"].get<int>(), 0);
  const auto& frame = frames["frameMs"];
  EXPECT_GT(frame["median"].get<double>(), 0.0);
  EXPECT_LE(frame["median"].get<double>(), frame["p95"].get<double>());
  EXPECT_LE(frame["p95"].get<double>(), frame["p99"].get<double>());
  double parts = 0;
  for (const char* part : {"logicMs", "physicsMs", "renderMs", "presentMs"}) {
    ASSERT_TRUE(frames.contains(part)) << part;
    EXPECT_GE(frames[part]["median"].get<double>(), 0.0) << part;
    parts += frames[part]["median"].get<double>();
  }
  EXPECT_GT(parts, 0.0);
  EXPECT_LE(frames["busyMs"]["median"].get<double>(), frame["p99"].get<double>());
  // The drawing thread works while it draws, and never longer than its frame is busy.
  const auto& processor = frames["renderProcessorMs"];
  EXPECT_GT(processor["median"].get<double>(), 0.0);
  EXPECT_LE(processor["median"].get<double>(), frames["busyMs"]["median"].get<double>());
  // What was drawn: the race and its HUD shade well over half the 1280 x 720 window.
  EXPECT_GT(frames["drawCalls"].get<double>(), 0.0);
  EXPECT_GT(frames["triangles"].get<double>(), 0.0);
  EXPECT_GE(frames["pixelsShaded"].get<double>(), 1280.0 * 720.0 * 0.5);
}

TEST_F(FrameLoopTest, TheLimiterHoldsALightSceneToTheAskedRate) {
  ASSERT_EQ(RunGame("--scene EngineSmoke --seconds 2 --max-fps 20" + data_), 0);
  std::string log = ReadFile(dir_.path() / "moltarra.log");
  int frames = 0, drawn = 0;
  ASSERT_TRUE(ReadFrameCounts(log, frames, drawn)) << log;
  EXPECT_LE(frames, 2 * 20 + 3);  // without the limiter it draws hundreds
}

TEST_F(FrameLoopTest, AScreenshotIsSavedThoughFramesGoStraightToTheWindow) {
  auto shot = dir_.path() / "shot.png";
  ASSERT_EQ(RunGame("--seconds 8 --screenshot " + shot.string() + " --at 1" + data_), 0);
  engine::Image image;
  std::string error;
  ASSERT_TRUE(engine::Image::Load(shot, image, error)) << error;
  EXPECT_EQ(image.width, 1280);
  std::set<uint32_t> colours;  // a drawn scene, not a cleared or black frame
  for (int y = 0; y < image.height; y += 16) {
    for (int x = 0; x < image.width; x += 16) {
      glm::u8vec4 c = image.At(x, y);
      colours.insert(c.x | c.y << 8 | c.z << 16);
    }
  }
  EXPECT_GT(colours.size(), 20u);
}

TEST_F(FrameLoopTest, TheFirstFrameShowsTheFirstScene) {
  auto shot = dir_.path() / "first.png";
  ASSERT_EQ(RunGame("--frames 1 --screenshot " + shot.string() + " --at 0" + data_), 0);
  engine::Image image;
  std::string error;
  ASSERT_TRUE(engine::Image::Load(shot, image, error)) << error;
  std::set<uint32_t> colours;  // the title over its scene, not the cleared frame before the scene is there
  for (int y = 0; y < image.height; y += 16) {
    for (int x = 0; x < image.width; x += 16) {
      glm::u8vec4 c = image.At(x, y);
      colours.insert(c.x | c.y << 8 | c.z << 16);
    }
  }
  EXPECT_GT(colours.size(), 20u);
}

TEST_F(FrameLoopTest, TheSoundSystemPrintsNothingOnTheConsoleAndTheLogSaysOnceWhetherThereIsACard) {
  auto console = dir_.path() / "console.txt";
  std::string command = std::string(MOLTARRA_TEST_BINARY) + " --scene EngineSmoke --frames 2" + data_ + " > " +
                        console.string() + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string printed = ReadFile(console);
  EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("AL lib:"), std::string::npos) << printed;
  std::string log = ReadFile(dir_.path() / "moltarra.log");
  auto count = [&log](const std::string& line) {
    size_t n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("No sound card; the game plays silent") + count("Sound card: "), 1u) << log;
}

// A title left alone draws its picture and then only runs its logic: most of its frames are
// not drawn, though every one is counted.
TEST_F(FrameLoopTest, AStillTitleStopsDrawing) {
  ASSERT_EQ(RunGame("--scene Game --seconds 4" + data_), 0);
  std::string log = ReadFile(dir_.path() / "moltarra.log");
  int frames = 0, drawn = 0;
  ASSERT_TRUE(ReadFrameCounts(log, frames, drawn)) << log;
  EXPECT_GE(drawn, 1);
  EXPECT_LT(drawn * 4, frames) << log;
}

TEST(FrameLoopHeadless, AHeadlessReportHasNoFrameTimes) {
  testing_support::TempDir dir;
  auto report = dir.path() / "report.json";
  ASSERT_EQ(RunGame("--headless --autopilot --seed 5 --seconds 2 --report " + report.string() + " --data-dir " +
                    dir.path().string()),
            0);
  EXPECT_FALSE(nlohmann::json::parse(ReadFile(report)).contains("frames"));
}

}  // namespace
