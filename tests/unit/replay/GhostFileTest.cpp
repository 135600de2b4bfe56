/*
 * The tests save, load and damage lap files in a temporary data folder and check what is left on
 * disk as well as what Load returns. LapOf makes predictable laps, and Encode supplies the exact
 * bytes of a file so that single fields can be spoiled. A good file round-trips exactly, a bad one
 * is renamed with one logged error, and a half-written one beside the real file is ignored. The
 * byte offsets used here follow the file layout, so a change of format must be carried into them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "platform/store/DataFile.h"
#include "replay/GhostFile.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

namespace {

using moltarra::GhostFile;
using moltarra::GhostVehicle;
namespace fs = std::filesystem;

// Every sample depends on its index, so a lost, repeated or reordered one shows up in a
// comparison. The lap time is independent of the sample count.
GhostFile::Lap LapOf(int samples, float time) {
  GhostFile::Lap lap;
  lap.time = time;
  for (int i = 0; i < samples; ++i) {
    float f = static_cast<float>(i);
    lap.samples.push_back(GhostVehicle::VehiclePositions({f, 0.5f, -f}, glm::angleAxis(f * 0.01f, glm::vec3(0, 1, 0)),
                                                         {f * 7, 0, 0}, {0, 0, f * 0.1f}));
  }
  return lap;
}

std::string ContentsOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Overwrite(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// The lap file of a track in the data folder of a test's own store.
class GhostFileTest : public testing_support::EngineTest {
 protected:
  fs::path ghosts() { return tempDir() / "ghosts"; }
  std::vector<fs::path> SetAside() {
    std::vector<fs::path> found;
    // directory_iterator throws on a folder that does not exist, and the folder is there only once
    // something has been written.
    if (!fs::exists(ghosts())) return found;
    for (const auto& entry : fs::directory_iterator(ghosts())) {
      if (entry.path().string().find(".damaged-") != std::string::npos) found.push_back(entry.path());
    }
    return found;
  }
};

TEST_F(GhostFileTest, ASavedLapComesBackSampleForSampleFromTheDataFolder) {
  GhostFile::Lap lap = LapOf(3000, 61.25f);
  ASSERT_TRUE(GhostFile::Save("Harbour", lap));
  EXPECT_EQ(GhostFile::PathFor("Harbour"), ghosts() / "Harbour.ghost");
  // The last 8 bytes are the checksum and the 7 is the length of "Harbour". A sample takes 52
  // bytes: 13 four-byte floats, for a position, a quaternion and two three-part rotations. Here
  // that makes 31 + 156000 + 8 = 156039 bytes.
  EXPECT_EQ(fs::file_size(ghosts() / "Harbour.ghost"), 8 + 4 + 4 + 7 + 4 + 4 + 3000u * 52 + 8) << "small and plain";

  auto back = GhostFile::Load("Harbour");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->time, 61.25f);
  ASSERT_EQ(back->samples.size(), lap.samples.size());
  for (size_t i = 0; i < lap.samples.size(); ++i) {
    ASSERT_EQ(back->samples[i].pos, lap.samples[i].pos) << i;
    ASSERT_EQ(back->samples[i].rot, lap.samples[i].rot) << i;
    ASSERT_EQ(back->samples[i].wheelRot, lap.samples[i].wheelRot) << i;
    ASSERT_EQ(back->samples[i].chassisRot, lap.samples[i].chassisRot) << i;
  }
  EXPECT_FALSE(GhostFile::Load("Fast")) << "each track has its own lap";

  ASSERT_TRUE(GhostFile::Save("Harbour", LapOf(10, 50.0f)));
  EXPECT_EQ(GhostFile::Load("Harbour")->samples.size(), 10u) << "a faster lap replaces the file";
  // A temporary file left over from either save would raise this count to 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(ghosts()), fs::directory_iterator()), 1) << "no file left behind";
}

TEST_F(GhostFileTest, TrackNamesNeverLeaveTheGhostFolderOrShareAFile) {
  // "a/b", "a_b" and "a b" would collide if awkward characters were simply replaced by an
  // underscore, and 300 letters exceed the usual limit of 255 for a file name.
  const std::vector<std::string> names = {"../../settings", "a/b", "a_b", "a b", "", std::string(300, 'x'), "Häfen"};
  std::set<fs::path> files;
  for (const std::string& name : names) {
    fs::path file = GhostFile::PathFor(name);
    EXPECT_EQ(file.parent_path(), ghosts()) << name;
    // A file called just ".ghost" has no extension in std::filesystem, so the empty track name
    // must still give a non-empty stem.
    EXPECT_EQ(file.extension(), ".ghost") << name;
    files.insert(file);
  }
  EXPECT_EQ(files.size(), names.size());
  ASSERT_TRUE(GhostFile::Save("../../settings", LapOf(5, 9.0f)));
  EXPECT_TRUE(GhostFile::Load("../../settings"));
  EXPECT_FALSE(fs::exists(tempDir().parent_path() / "settings"));
}

// A file that is not a whole lap of this track is moved aside with one error line;
// the game goes on without a ghost and keeps the next best lap as usual.
TEST_F(GhostFileTest, ABadFileIsSetAsideWithOneLineAndTheNextLapIsKept) {
  const std::string good = GhostFile::Encode("Harbour", LapOf(200, 40.0f));
  // This must compute the same hash as GhostFile does, or the cases built with it would be refused
  // for their checksum before the field under test is looked at. The bytes are read as unsigned so
  // that values above 127 are not sign-extended, and the result is appended lowest byte first.
  auto withChecksum = [](std::string body) {
    // Rebuilt with a matching checksum, so only the field under test is wrong.
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : body) hash = (hash ^ c) * 1099511628211ull;
    for (int i = 0; i < 8; ++i) body.push_back(static_cast<char>((hash >> (8 * i)) & 0xff));
    return body;
  };
  auto body = good.substr(0, good.size() - 8);
  // The sample count starts at byte 27, after the lap time, and is stored lowest byte first; 201
  // becomes c9 00 00 00.
  auto setCount = [&](uint32_t count) {
    std::string b = body;
    size_t at = 8 + 4 + 4 + 7 + 4;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((count >> (8 * i)) & 0xff);
    return withChecksum(b);
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* said;
  };
  std::string flipped = good;
  // Byte 5219 of 10439 lies among the samples, and the checksum is left as it was, so it no longer
  // matches.
  flipped[good.size() / 2] ^= 0x10;
  std::string version = body;
  version[8] = 9;
  std::string badTime = body;
  for (int i = 0; i < 4; ++i) badTime[8 + 4 + 4 + 7 + i] = static_cast<char>(0xff);  // a NaN
  // The third field is text the error line must contain, which ties each case to the check that
  // should refuse it. A count of 201 is believable in itself and fails only against the 200
  // samples present.
  const std::vector<Case> cases = {
      {"cut short", good.substr(0, good.size() - 300), "checksum"},
      {"cut in the header", good.substr(0, 20), "not a ghost file"},
      {"one byte changed", flipped, "checksum"},
      {"empty", "", "not a ghost file"},
      {"another program's file", "SQLite format 3" + std::string(100, '\0'), "not a ghost file"},
      {"another track's lap", GhostFile::Encode("Fast", LapOf(200, 40.0f)), "another track (\"Fast\")"},
      {"a later version", withChecksum(version), "version 9"},
      {"a huge sample count", setCount(4000000000u), "claims 4000000000 samples"},
      {"more samples than it holds", setCount(201), "does not match"},
      {"a lap time that is no number", withChecksum(badTime), "lap time"},
      {"longer than any lap", std::string(6 * 1024 * 1024, 'x'), "more than"},
  };
  const fs::path file = GhostFile::PathFor("Harbour");
  // No lap has been saved yet, and an ofstream does not create missing folders.
  fs::create_directories(file.parent_path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files set aside by the previous case would upset the count of one below.
    for (const auto& aside : SetAside()) fs::remove(aside);
    Overwrite(file, c.bytes);
    testing_support::LogCapture log;
    EXPECT_FALSE(GhostFile::Load("Harbour"));
    ASSERT_EQ(log.errors().size(), 1u) << log.text();
    EXPECT_NE(log.errors()[0].find(c.said), std::string::npos) << log.errors()[0];
    EXPECT_FALSE(fs::exists(file)) << "moved out of the way";
    ASSERT_EQ(SetAside().size(), 1u);
    EXPECT_EQ(ContentsOf(SetAside()[0]), c.bytes) << "kept as it was, never deleted";
    // The bad file has been moved away, so this load finds nothing, and a track without a lap is
    // no error.
    EXPECT_FALSE(GhostFile::Load("Harbour")) << "no lap, and no second line";
    EXPECT_EQ(log.errors().size(), 1u);
    ASSERT_TRUE(GhostFile::Save("Harbour", LapOf(50, 39.0f)));
    EXPECT_TRUE(GhostFile::Load("Harbour"));
  }
}

TEST_F(GhostFileTest, AWriteInterruptedBeforeItsRenameLeavesThePreviousLap) {
  ASSERT_TRUE(GhostFile::Save("Harbour", LapOf(100, 45.0f)));
  // What a crash half-way through writing the next lap leaves beside it.
  const fs::path file = GhostFile::PathFor("Harbour");
  // The whole file would be 15639 bytes, so the cut at 5000 falls among the samples. Load must go
  // by the final name and leave this one alone.
  Overwrite(file.string() + ".writing", GhostFile::Encode("Harbour", LapOf(300, 44.0f)).substr(0, 5000));
  auto kept = GhostFile::Load("Harbour");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->time, 45.0f);
  // The next save has to succeed despite the stale file and leave nothing under that name.
  ASSERT_TRUE(GhostFile::Save("Harbour", LapOf(300, 44.0f)));
  EXPECT_EQ(GhostFile::Load("Harbour")->time, 44.0f);
  EXPECT_FALSE(fs::exists(file.string() + ".writing"));
}

}  // namespace
