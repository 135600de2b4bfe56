// Ghost files (the best lap kept per track in the data folder). The input is the file
// without its checksum, which is added here so that the fuzzer reaches past it; a lap the
// reader accepts must encode back to the very same bytes.
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "replay/GhostFile.h"

namespace {

// The file's own checksum (FNV-1a over everything before it), little-endian.
std::string WithChecksum(std::string bytes) {
  uint64_t hash = 1469598103934665603ull;
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((hash >> (8 * i)) & 0xff));
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string track = "TestTrack";
  const std::string bytes = WithChecksum(fuzz_support::Text(data, size));
  std::string fault;
  auto lap = moltarra::GhostFile::Decode(bytes, track, fault);
  if (lap && moltarra::GhostFile::Encode(track, *lap) != bytes) std::abort();
  return 0;
}
