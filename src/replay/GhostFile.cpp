/*
 * Turns a recorded lap into a checksummed byte string and back, and keeps one such file per track.
 * Save goes from PathFor through Encode to an atomic write; Load reads the file, hands it to
 * Decode and moves it aside if either step reports a fault. Encode and Decode share one fixed
 * field order: magic, version, name length, name, lap time, sample count, samples, checksum. A
 * change to that order has to be made in both, with a new version number.
 */
#include "replay/GhostFile.h"

#include <spdlog/spdlog.h>
#include <cmath>
#include <cstring>

#include "platform/store/DataFile.h"
#include "platform/store/Store.h"
#include "race/RaceManager.h"
#include "track/BestLapKeys.h"

namespace moltarra {

namespace {

constexpr char kMagic[8] = {'M', 'O', 'L', 'G', 'H', 'O', 'S', 'T'};
constexpr uint32_t kVersion = 1;
// Position 3, rotation 4, wheel rotation 3 and chassis rotation 3 make 13 floats, or 52 bytes a
// sample.
constexpr size_t kFloatsPerSample = 13;
constexpr size_t kSampleBytes = kFloatsPerSample * 4;
constexpr size_t kHeaderBytes = sizeof kMagic + 4 + 4;  // magic, version, track name length
constexpr size_t kChecksumBytes = 8;
// The longest name and 90000 samples give 4,680,288 bytes; Load passes this to the read as its
// size limit.
constexpr size_t kLargestFile =
    kHeaderBytes + GhostFile::kMaxTrackNameBytes + 4 + 4 + GhostFile::kMaxSamples * kSampleBytes + kChecksumBytes;

// Serves both the file contents and the file names, so changing it would make stored files
// unreadable and move some tracks to other names. The cast to unsigned char keeps bytes above 127
// from being sign-extended into the upper bits of the hash.
uint64_t Checksum(const char* data, size_t size) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (size_t i = 0; i < size; ++i) {
    hash ^= static_cast<unsigned char>(data[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Little-endian whatever the machine, so a file moves between machines.
void PutU32(std::string& out, uint32_t value) {
  // Lowest byte first: 0x01020304 is written as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void PutFloat(std::string& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  PutU32(out, bits);
}

// A cursor over bytes it does not own, so the string must outlive it. The reads check no bounds:
// the caller asks Has or proves the length beforehand. The position must not pass the end, or the
// unsigned subtraction in Has would wrap to a huge number.
class Reader {
 public:
  Reader(const std::string& bytes, size_t end) : bytes_(bytes), end_(end) {}
  bool Has(size_t n) const { return end_ - at_ >= n; }
  uint32_t U32() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    at_ += 4;
    return value;
  }
  float Float() {
    uint32_t bits = U32();
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
  }
  std::string Text(size_t n) {
    std::string text = bytes_.substr(at_, n);
    at_ += n;
    return text;
  }
  void Skip(size_t n) { at_ += n; }
  size_t at() const { return at_; }

 private:
  const std::string& bytes_;
  size_t end_;
  size_t at_ = 0;
};

glm::vec3 Vec3(Reader& in) {
  // Declared one after another so the reads happen in file order; calls written as arguments in
  // parentheses could run in any order.
  float x = in.Float(), y = in.Float(), z = in.Float();
  return {x, y, z};
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A file name that names the track and nothing else: letters, digits, '-' and '_' kept;
// any other name gets the rest replaced and a hash of the whole name, so two names
// never share a file.
std::string FileNameFor(const std::string& track) {
  std::string name;
  // An empty name counts as changed, so its file gets the hash too. "Bay_2" becomes "Bay_2.ghost",
  // while "Bay 2" becomes "Bay_2-", 16 hex digits and ".ghost".
  bool changed = track.empty();
  for (char c : track) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    name.push_back(plain ? c : '_');
    changed = changed || !plain;
  }
  // Long names that agree in their first 64 characters are told apart by the hash, which covers
  // the whole name.
  if (name.size() > 64) name.resize(64), changed = true;
  if (changed) name += "-" + fmt::format("{:016x}", Checksum(track.data(), track.size()));
  return name + ".ghost";
}

}  // namespace

std::string GhostFile::CurrentTrack() { return BestLapKeys::TrackName(); }

std::filesystem::path GhostFile::PathFor(const std::string& track) {
  engine::Store* store = engine::Store::Current();
  if (!store) return {};
  return store->file().parent_path() / "ghosts" / FileNameFor(track);
}

// Checks no limits itself; Save does that before calling it.
std::string GhostFile::Encode(const std::string& track, const Lap& lap) {
  std::string out(kMagic, sizeof kMagic);
  PutU32(out, kVersion);
  PutU32(out, static_cast<uint32_t>(track.size()));
  out += track;
  PutFloat(out, lap.time);
  PutU32(out, static_cast<uint32_t>(lap.samples.size()));
  for (size_t i = 0; i < lap.samples.size(); ++i) {
    const PoseSample& s = lap.samples[i];
    for (float v : {s.pos.x, s.pos.y, s.pos.z, s.rot.x, s.rot.y, s.rot.z, s.rot.w, s.wheelRot.x, s.wheelRot.y,
                    s.wheelRot.z, s.chassisRot.x, s.chassisRot.y, s.chassisRot.z}) {
      PutFloat(out, v);
    }
  }
  // Taken last, because it covers every byte written so far.
  const uint64_t sum = Checksum(out.data(), out.size());
  PutU32(out, static_cast<uint32_t>(sum));
  PutU32(out, static_cast<uint32_t>(sum >> 32));
  return out;
}

std::optional<GhostFile::Lap> GhostFile::Decode(const std::string& bytes, const std::string& track,
                                                std::string& fault) {
  // The size test comes first: it keeps the comparison inside the buffer, keeps the subtraction
  // below from wrapping, and guarantees 16 bytes before the checksum, enough for the version and
  // name length reads.
  if (bytes.size() < kHeaderBytes + kChecksumBytes || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    fault = "not a ghost file";
    return std::nullopt;
  }
  const size_t body = bytes.size() - kChecksumBytes;
  Reader tail(bytes, bytes.size());
  tail.Skip(body);
  const uint64_t stored = tail.U32() | (static_cast<uint64_t>(tail.U32()) << 32);
  if (stored != Checksum(bytes.data(), body)) {
    fault = "its checksum does not match (damaged or cut short)";
    return std::nullopt;
  }
  Reader in(bytes, body);
  in.Skip(sizeof kMagic);
  if (uint32_t version = in.U32(); version != kVersion) {
    fault = "version " + std::to_string(version) + " is not known";
    return std::nullopt;
  }
  const uint32_t nameBytes = in.U32();
  // The extra 8 bytes are the lap time and the sample count, which are read right after the name
  // without a further check.
  if (nameBytes > kMaxTrackNameBytes || !in.Has(size_t{nameBytes} + 8)) {
    fault = "the track name's length is out of bounds";
    return std::nullopt;
  }
  if (std::string owner = in.Text(nameBytes); owner != track) {
    fault = "it holds a lap of another track (\"" + owner + "\")";
    return std::nullopt;
  }
  Lap lap;
  lap.time = in.Float();
  const uint32_t count = in.U32();
  if (!(std::isfinite(lap.time) && lap.time > 0)) {
    fault = "the lap time is not a time";
    return std::nullopt;
  }
  // Checked before the count is used to size anything; Save applies the same bounds.
  if (count < 2 || count > kMaxSamples) {
    fault = "it claims " + std::to_string(count) + " samples (2 to " + std::to_string(kMaxSamples) + " are kept)";
    return std::nullopt;
  }
  // An exact match, which is what lets the loop below read without asking Has: 3 samples need
  // exactly 156 bytes between here and the checksum.
  if (body - in.at() != size_t{count} * kSampleBytes) {
    fault = "its length does not match its " + std::to_string(count) + " samples";
    return std::nullopt;
  }
  for (uint32_t i = 0; i < count; ++i) {
    GhostVehicle::VehiclePositions s;
    s.pos = Vec3(in);
    float x = in.Float(), y = in.Float(), z = in.Float(), w = in.Float();
    // The file holds x, y, z, w, but this constructor takes w first.
    s.rot = glm::quat(w, x, y, z);
    s.wheelRot = Vec3(in);
    s.chassisRot = Vec3(in);
    // The rotation has to be of unit length within 0.001, so 1.0005 passes and 1.002 does not. NaN
    // needs its own test, since a comparison with it is false and would let it pass.
    if (!Finite(s.pos) || !Finite(s.wheelRot) || !Finite(s.chassisRot) || !std::isfinite(glm::length(s.rot)) ||
        std::abs(glm::length(s.rot) - 1.0f) > 1e-3f) {
      fault = "sample " + std::to_string(i) + " is not a pose";
      return std::nullopt;
    }
    lap.samples.push_back(s);
  }
  return lap;
}

std::optional<GhostFile::Lap> GhostFile::Load(const std::string& track) {
  const std::filesystem::path file = PathFor(track);
  if (file.empty()) return std::nullopt;
  std::string fault;
  std::optional<std::string> bytes = engine::DataFile::Read(file, kLargestFile, fault);
  std::optional<Lap> lap;
  if (bytes) lap = Decode(*bytes, track, fault);
  if (lap) {
    spdlog::info("Best lap of \"{}\" ({}) loaded for the ghost", track, RaceManager::FormatTime(lap->time));
    return lap;
  }
  if (fault.empty()) return std::nullopt;  // no lap stored yet
  // Kept apart from fault so that the log can give both the reason for the refusal and the reason
  // the move failed.
  std::string moveError;
  if (auto aside = engine::DataFile::MoveAside(file, moveError)) {
    spdlog::error("Ghost file {} refused: {}; moved aside to {}", file.string(), fault, aside->string());
  } else {
    spdlog::error("Ghost file {} refused: {}; it could not be moved aside: {}", file.string(), fault, moveError);
  }
  return std::nullopt;
}

// Replaces the stored lap without comparing times, so the caller decides that this one is the
// best. Only the sample count and name length are checked here; the time must be positive and
// finite and the rotations of unit length, or Decode will refuse the file when it is next loaded.
bool GhostFile::Save(const std::string& track, const Lap& lap) {
  const std::filesystem::path file = PathFor(track);
  if (file.empty()) return false;
  if (lap.samples.size() < 2 || lap.samples.size() > kMaxSamples || track.size() > kMaxTrackNameBytes) {
    spdlog::warn("The best lap of \"{}\" is not kept: {} samples", track, lap.samples.size());
    return false;
  }
  std::string error;
  if (!engine::DataFile::WriteAtomically(file, Encode(track, lap), error)) {
    spdlog::error("The best lap of \"{}\" could not be kept in {}: {}", track, file.string(), error);
    return false;
  }
  spdlog::info("Best lap of \"{}\" ({}) kept in {}", track, RaceManager::FormatTime(lap.time), file.string());
  return true;
}

}  // namespace moltarra
