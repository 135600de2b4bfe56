/*
 * Checks how sound files become clips and how sources play them. Each test writes its own files
 * into the fixture's temporary folder, loads them through AudioClip::Load and reads back the clip,
 * the captured log or the state of an AudioSource. The helpers in the middle build WAV and Ogg
 * bytes whose headers can claim more than the data holds, so that refusals can be tested with tiny
 * files. Loaded clips sit in a shared cache and names are looked up under a shared asset root, so
 * a test that moves the root has to put it back.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "AudioTestSupport.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/resources/AssetPaths.h"
#include "platform/resources/SceneFile.h"
#include "support/LogCapture.h"

namespace {

using audio_test::WriteTone;

class ClipTest : public testing_support::EngineTest {};

TEST_F(ClipTest, LoadsWavOfOtherFormatsAsSixteenBitAndCachesIt) {
  // 8-bit unsigned stereo at 22050 Hz, written by hand.
  std::vector<uint8_t> pcm;
  // 2205 frames at 22050 Hz make 0.1 s, the length expected below. The left channel stays between
  // 28 and 228, so the cast to a byte never wraps.
  for (int i = 0; i < 2205; ++i) {
    pcm.push_back(static_cast<uint8_t>(128 + 100 * std::sin(2 * M_PI * 441 * i / 22050.0)));
    // 128 is the midpoint of unsigned 8-bit sound, which is silence; after conversion to signed
    // 16-bit it has to come out as 0.
    pcm.push_back(128);
  }
  auto path = tempDir() / "old.wav";
  {
    // The enclosing block ends the stream's life, so all bytes are on disk before the clip is
    // loaded.
    std::ofstream file(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    file.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus 4410 of
    // sound gives 4446.
    u32(36 + static_cast<uint32_t>(pcm.size()));
    file.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(22050);
    // Bytes per second: 22050 frames of two channels at one byte each. The frame size of 2 that
    // follows has to agree with it.
    u32(22050 * 2);
    u16(2);
    u16(8);
    file.write("data", 4);
    u32(static_cast<uint32_t>(pcm.size()));
    file.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size()));
  }
  engine::AudioClip clip = engine::AudioClip::Load(path.string());
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip.channels(), 2);
  EXPECT_EQ(clip.frequency(), 22050);
  // Samples are counted per channel: 4410 bytes over two channels give 2205.
  EXPECT_EQ(clip.samples(), 2205u);
  EXPECT_NEAR(clip.length(), 0.1f, 1e-4f);
  // Channels are interleaved, so index 1 is the first sample of the right channel.
  EXPECT_EQ(clip.data()->samples[1], 0) << "the silent right channel stays silent";
  EXPECT_EQ(engine::AudioClip::Load(path.string()), clip) << "the second load comes from the cache";
}

TEST_F(ClipTest, FindsClipsByNameUnderTheSoundsFolder) {
  // The root outlives this test, so it is saved here and restored at the end. The checks in
  // between are EXPECTs, which do not return early and so cannot skip the restore.
  auto previousRoot = engine::AssetPaths::Root();
  engine::AssetPaths::SetRoot(tempDir());
  std::filesystem::create_directories(tempDir() / "sounds");
  WriteTone(tempDir() / "sounds" / "beep.wav", 880, 0.1, 0.5);
  // Emptied so that the lookups below go to the new folder, and emptied again at the end so that
  // no later test is handed a clip from it.
  engine::AudioClip::ClearCache();
  EXPECT_TRUE(engine::AudioClip::Load("beep"));
  EXPECT_TRUE(engine::AudioClip::Load("beep.wav"));
  EXPECT_EQ(engine::AudioClip::Load("beep").name(), "beep");
  engine::AssetPaths::SetRoot(previousRoot);
  engine::AudioClip::ClearCache();
}

TEST_F(ClipTest, MissingOrBrokenClipGivesOneErrorLineAndSilence) {
  testing_support::LogCapture log;
  auto broken = tempDir() / "broken.wav";
  std::ofstream(broken) << "this is no sound";
  // Six failing loads of two files may log only two lines: a failure is reported once per file,
  // not once per attempt.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(engine::AudioClip::Load((tempDir() / "missing.wav").string()));
    EXPECT_FALSE(engine::AudioClip::Load(broken.string()));
  }
  EXPECT_EQ(log.CountOf("[error]"), 2) << log.text();
  EXPECT_TRUE(log.Contains("missing.wav"));

  auto* source = engine::CreateObject("Speaker")->AddComponent<engine::AudioSource>();
  engine::CreateObject("Camera")->AddComponent<engine::AudioListener>();
  // The load fails again, so the source holds an empty clip. Both ways of playing must accept it
  // and leave the source not playing.
  source->clip = engine::AudioClip::Load(broken.string());
  source->Play();
  source->PlayOnce(source->clip);
  Frames(3);
  EXPECT_FALSE(source->isPlaying());
}

// A WAV file with the given format and a data chunk that claims `claimed` bytes
// and holds `held`.
std::string WavBytes(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t claimed, size_t held) {
  std::string bytes;
  auto u32 = [&](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
  bytes += "RIFF";
  // Unsigned arithmetic wraps for huge claims: 0xfffffff0 + 36 becomes 20. The data chunk's own
  // size below still carries the full claim.
  u32(36 + claimed);
  bytes += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(channels);
  u32(rate);
  u32(rate * channels * bits / 8);
  u16(channels * bits / 8);
  u16(bits);
  bytes += "data";
  u32(claimed);
  // The bytes really present, independent of the claim, so a file can claim 4 GiB and hold 64
  // bytes.
  bytes.append(held, '\x40');
  return bytes;
}

// One Ogg page holding one whole packet (CRC left zero: headers are read before any check).
std::string OggPage(const std::string& packet, uint32_t sequence) {
  // The explicit length keeps the zero byte after "OggS", which a plain C string would lose.
  std::string page("OggS\0", 5);
  // Only the first page, sequence 0, carries the flag that begins a stream.
  page += sequence == 0 ? '\x02' : '\0';
  page.append(8, '\0');                // granule position
  page += std::string("\1\0\0\0", 4);  // stream serial
  for (int i = 0; i < 4; ++i) page += static_cast<char>((sequence >> (8 * i)) & 0xff);
  page.append(4, '\0');  // CRC
  std::string lacing;
  size_t left = packet.size();
  // A packet's length is written as bytes of 255 closed by one smaller byte: 300 becomes 255, 45,
  // and 255 becomes 255, 0. The closing byte is needed even when it is 0, since it ends the
  // packet. The count must fit in one byte, so a packet may have at most 65024 bytes.
  for (; left >= 255; left -= 255) lacing += '\xff';
  lacing += static_cast<char>(left);
  page += static_cast<char>(lacing.size());
  return page + lacing + packet;
}

// Shifts out the lowest byte first, so 8000 (0x1f40) gives 40 1f 00 00 whatever the host's byte
// order.
std::string Le32(uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  return bytes;
}

// A mono 8 kHz stream's two first headers, the comment header built from the lengths given.
std::string OggWithComments(uint32_t vendorLength, uint32_t commentCount) {
  std::string identification =
      std::string("\x01vorbis", 7) + Le32(0) + '\x01' + Le32(8000) + Le32(0) + Le32(64000) + Le32(0) + '\xb8' + '\x01';
  // The vendor text is "tiny" whatever length is claimed, so only 4 is truthful. With 4 the reader
  // gets past it to the comment count, which lets the two claims be tested apart.
  std::string comments = std::string("\x03vorbis", 7) + Le32(vendorLength) + "tiny" + Le32(commentCount) + '\x01';
  return OggPage(identification, 0) + OggPage(comments, 1);
}

TEST_F(ClipTest, SoundFilesWithBadHeadersAreRefusedBeforeAnythingIsDecoded) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* expected;
  };
  // At 8 bits mono one byte is one sample, so this number serves as both the claimed and the held
  // size: 5,280,000 bytes, 660 seconds. The header is honest here and only the length is refused.
  const uint32_t elevenMinutes = 8000 * 60 * 11;
  const Case cases[] = {
      {"empty", WavBytes(1, 8000, 16, 0, 0), "the file holds no sound"},
      {"claims 4 GiB", WavBytes(2, 48000, 16, 0xfffffff0u, 64), "the header claims 4294967280 bytes of sound"},
      {"eleven minutes", WavBytes(1, 8000, 8, elevenMinutes, elevenMinutes), "longer than 10 minutes"},
      {"no channels", WavBytes(0, 8000, 16, 64, 64), "0 channels"},
      {"absurd rate", WavBytes(1, 0x7fffffffu, 16, 64, 64), "a sample rate of 2147483647 Hz"},
      {"cut-off format", std::string("RIFF\x10\0\0\0WAVEfmt \x10\0\0\0\x01\0", 22), "the sound format is cut short"},
      {"not Ogg", "OggS but nothing after it", "not a readable Ogg Vorbis file"},
      {"vendor of 100 MB", OggWithComments(100'000'000, 0), "comment header claiming more bytes than the file holds"},
      {"a billion comments", OggWithComments(4, 1'000'000'000), "comment header claiming more bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The extension follows the first four bytes, so name and content agree and the refusal comes
    // from the header alone.
    auto path = tempDir() / (std::string(c.name) + (c.bytes.starts_with("OggS") ? ".ogg" : ".wav"));
    std::ofstream(path, std::ios::binary) << c.bytes;
    // A new capture for each case, so the count of one error covers this file only.
    testing_support::LogCapture log;
    EXPECT_FALSE(engine::AudioClip::Load(path.string()));
    ASSERT_EQ(log.errors().size(), 1u) << log.text();
    EXPECT_TRUE(log.Contains(c.expected)) << log.text();
  }
}

TEST_F(ClipTest, SceneFilesSetClipsByNameAndSourcesPlayOnAwake) {
  auto tone = WriteTone(tempDir() / "hum.wav", 220, 1.0, 0.5);
  std::string text = R"({"objects": [
    {"name": "Camera", "components": [{"type": "AudioListener"}]},
    {"name": "Engine", "position": [0, 0, 3], "components": [{"type": "AudioSource", "clip": ")" +
                     tone.string() + R"(", "volume": 0.7, "pitch": 1.5, "loop": true, "positional": 1,
       "minDistance": 5, "maxDistance": 100, "playOnEnable": true}]},
    {"name": "Quiet", "components": [{"type": "AudioSource", "clip": "no-such-sound"}]}
  ]})";
  // Capturing starts before the scene loads, because the missing clip is reported during loading.
  testing_support::LogCapture log;
  engine::SceneFile::LoadText(text, "test scene", scene());
  EXPECT_EQ(log.CountOf("[error]"), 1) << log.text();
  EXPECT_TRUE(log.Contains("no-such-sound"));

  auto* source = engine::Find("Engine")->GetComponent<engine::AudioSource>();
  ASSERT_NE(source, nullptr);
  // A clip loaded by path is named by that path, while one loaded by bare name keeps the bare
  // name.
  EXPECT_EQ(source->clip.name(), tone.string());
  EXPECT_FLOAT_EQ(source->volume, 0.7f);
  EXPECT_FLOAT_EQ(source->pitch, 1.5f);
  EXPECT_TRUE(source->loop);
  EXPECT_FLOAT_EQ(source->minDistance, 5);
  // No frame has run since the scene was loaded, so loading alone must have started the source.
  EXPECT_TRUE(source->isPlaying()) << "played on awake";
  EXPECT_FALSE(engine::Find("Quiet")->GetComponent<engine::AudioSource>()->isPlaying());

  // Copies share the clip and start playing too.
  auto* copy = engine::Instantiate(*engine::Find("Engine"));
  EXPECT_EQ(copy->GetComponent<engine::AudioSource>()->clip, source->clip);
  EXPECT_TRUE(copy->GetComponent<engine::AudioSource>()->isPlaying());
}

TEST_F(ClipTest, DisablingASourceStopsItAndDestroyingItFreesItsVoice) {
  auto* source = engine::CreateObject("Speaker")->AddComponent<engine::AudioSource>();
  source->clip = engine::AudioClip::Load(WriteTone(tempDir() / "t.wav", 440, 1.0, 0.5).string());
  // Looping keeps the one-second tone from ending by itself, so only disabling can explain the
  // stop.
  source->loop = true;
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  source->SetEnabled(true);  // playOnEnable starts it again
  EXPECT_TRUE(source->isPlaying());
  engine::Destroy(&source->object());
  // Gives the destruction frames to take effect; the source pointer must not be used from here on.
  Frames(2);
  EXPECT_TRUE(engine::FindComponents<engine::AudioSource>().empty());
}

}  // namespace
