/*
 * Builds animation clips, in code through the chained Position, Rotation, Scale and Field calls or
 * from JSON through FromJson, and samples them. Both ways end in the same form: parallel lists of
 * times and values in time order, each value in a vec4, with rotations packed as quaternions.
 * Library reads a file of clips on first request and keeps the result in a cache behind a mutex,
 * where Find and the field reader look clips up. Read errors travel up as text, gaining context on
 * the way, until a caller logs or throws them.
 */
#include "platform/animation/AnimationClip.h"

#include <nlohmann/json.hpp>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/math/Rotation.h"
#include "platform/resources/AssetPaths.h"
#include "platform/resources/JsonText.h"

namespace engine {

namespace {

using Property = AnimationClip::Property;

// Sorts a copy of the keys, so the caller's list stays intact for its own check for emptiness
// afterwards. The stable sort keeps keys with equal times in the order given.
template <class V, class Convert>
AnimationClip::Track MakeTrack(std::string path, Property property, const std::vector<std::pair<float, V>>& keys,
                               Convert convert) {
  AnimationClip::Track track;
  track.path = std::move(path);
  track.property = property;
  auto sorted = keys;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [time, value] : sorted) {
    track.times.push_back(time);
    track.values.push_back(convert(value));
  }
  return track;
}

// Far past any clip, and small enough that the difference of two keys (which blending
// divides and multiplies by) always fits a float, so sampling never makes infinities or NaN.
constexpr float kLongestTime = 1e6f;   // seconds
constexpr float kLargestValue = 1e9f;  // metres, degrees, a field's units
// Counted per track, and checked before any key is read.
constexpr size_t kMostKeys = 100000;

// The limit holds in both directions and includes its end: with kLargestValue, -1e9 passes and 2e9
// is refused.
bool ReadNumber(const Json& j, float limit, float& out, std::string& error) {
  if (!JsonText::ReadFloat(j, out, error)) return false;
  if (std::abs(out) > limit) {
    error = "the number " + JsonText::Short(j) + " is out of range";
    return false;
  }
  return true;
}

// Size 1 takes a bare number into x; otherwise the list must have exactly that many numbers, so
// [1, 2] fails for size 3. Parts beyond the size keep the caller's values, which is why ReadTrack
// starts from zero.
bool ReadVector(const Json& j, int size, glm::vec4& out, std::string& error) {
  if (size == 1) return ReadNumber(j, kLargestValue, out.x, error);
  if (!j.is_array() || j.size() != static_cast<size_t>(size)) {
    error = "expected [x, y, z], found " + JsonText::Short(j);
    return false;
  }
  for (int i = 0; i < size; ++i) {
    if (!ReadNumber(j[i], kLargestValue, out[i], error)) return false;
  }
  return true;
}

// A text member, or `fallback` when it is absent; anything else is an error.
bool ReadText(const Json& j, const char* key, std::string& out, std::string& error) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (JsonText::ReadString(*it, out, error)) return true;
  error = std::string("\"") + key + "\": " + error;
  return false;
}

// Either member alone marks a field track, so a lone "component" is reported as incomplete. A
// "property" beside them is not read.
bool ReadProperty(const Json& j, AnimationClip::Track& track, std::string& error) {
  if (j.contains("component") || j.contains("field")) {
    track.property = Property::Field;
    if (!ReadText(j, "component", track.component, error) || !ReadText(j, "field", track.field, error)) return false;
    if (track.component.empty() || track.field.empty()) {
      error = "a field track needs \"component\" and \"field\"";
      return false;
    }
    return true;
  }
  std::string property;
  if (!ReadText(j, "property", property, error)) return false;
  if (property == "position")
    track.property = Property::Position;
  else if (property == "rotation")
    track.property = Property::Rotation;
  else if (property == "scale")
    track.property = Property::Scale;
  else {
    error = "unknown property \"" + property + "\" (position, rotation, scale, or component and field)";
    return false;
  }
  return true;
}

// A track that reads successfully has at least one key; FromJson relies on this when it takes the
// last time.
bool ReadTrack(const Json& j, AnimationClip::Track& track, std::string& error) {
  if (!j.is_object()) {
    error = "a track must be an object";
    return false;
  }
  if (!ReadText(j, "path", track.path, error) || !ReadProperty(j, track, error)) return false;
  auto keys = j.find("keys");
  if (keys == j.end() || !keys->is_array() || keys->empty()) {
    error = "track \"" + track.path + "\" has no keys";
    return false;
  }
  if (keys->size() > kMostKeys) {
    error = "track \"" + track.path + "\" has " + std::to_string(keys->size()) + " keys; at most " +
            std::to_string(kMostKeys);
    return false;
  }
  int size = track.property == Property::Field ? 1 : 3;
  std::vector<std::pair<float, glm::vec4>> read;
  for (size_t i = 0; i < keys->size(); ++i) {
    const Json& key = (*keys)[i];
    glm::vec4 value(0.0f);
    float time = 0;
    std::string why;
    if (!key.is_array() || key.size() != 2) {
      why = std::string("keys are [time, ") + (size == 1 ? "number" : "[x, y, z]") + "]";
    } else if (ReadNumber(key[0], kLongestTime, time, why)) {
      // The result is judged by whether why is still empty, not by the return value, so a failing
      // read has to leave a message.
      ReadVector(key[1], size, value, why);
    }
    if (!why.empty()) {
      error = "track \"" + track.path + "\": key " + std::to_string(i) + ": " + why;
      return false;
    }
    if (track.property == Property::Rotation) value = AnimationClip::PackRotation(math::Euler(glm::vec3(value)));
    read.emplace_back(time, value);
  }
  // Keys may stand in any order in the file, but Sample's binary search needs them ascending.
  // Equal times keep file order, which decides the value at a sudden jump.
  std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [time, value] : read) {
    track.times.push_back(time);
    track.values.push_back(value);
  }
  return true;
}

// The transparent std::less<> lets Library search with a string_view without building a string
// first.
struct LibraryCache {
  std::mutex mutex;
  std::map<std::string, std::vector<AnimationClipPtr>, std::less<>> byName;
};

LibraryCache& Libraries() {
  static LibraryCache cache;
  return cache;
}

// A missing or malformed file gives an empty list. Library caches that too, so the error is not
// logged again, nor the file retried, until the cache is cleared.
std::vector<AnimationClipPtr> ReadLibrary(const std::string& name) {
  std::vector<AnimationClipPtr> clips;
  auto path = AssetPaths::Resolve("animations/" + name + ".json");
  if (!std::filesystem::is_regular_file(path)) {
    spdlog::error("Animation library \"{}\" not found ({})", name, path.string());
    return clips;
  }
  std::string error;
  auto json = JsonText::ParseFile(path, error);
  if (!json) {
    spdlog::error("Animation library {}: {}", path.string(), error);
    return clips;
  }
  // A root that is not an object and an object without "clips" both come out as end(), so one
  // check covers them.
  auto list = json->is_object() ? json->find("clips") : json->end();
  if (list == json->end() || !list->is_array()) {
    spdlog::error("Animation library {}: expected {{\"clips\": [...]}}", path.string());
    return clips;
  }
  for (size_t i = 0; i < list->size(); ++i) {
    auto clip = std::make_shared<AnimationClip>();
    if (!AnimationClip::FromJson((*list)[i], *clip, error)) {
      spdlog::error("Animation library {}: clip {}: {}", path.string(), i, error);
      // A bad clip is skipped alone; the others in the file still load.
      continue;
    }
    // Write needs this name to save the clip as "Library/clip".
    clip->library = name;
    clips.push_back(std::move(clip));
  }
  return clips;
}

}  // namespace

AnimationClip& AnimationClip::Position(std::string path, std::vector<std::pair<float, glm::vec3>> keys) {
  tracks.push_back(MakeTrack(std::move(path), Property::Position, keys, [](glm::vec3 v) { return glm::vec4(v, 0); }));
  // After sorting, the last time is the latest. Without keys there is none to take, and back() on
  // an empty vector is undefined.
  if (!keys.empty()) Grow(tracks.back().times.back());
  return *this;
}

AnimationClip& AnimationClip::Rotation(std::string path, std::vector<std::pair<float, glm::vec3>> keys) {
  tracks.push_back(MakeTrack(std::move(path), Property::Rotation, keys,
                             [](glm::vec3 v) { return AnimationClip::PackRotation(math::Euler(v)); }));
  if (!keys.empty()) Grow(tracks.back().times.back());
  return *this;
}

AnimationClip& AnimationClip::Scale(std::string path, std::vector<std::pair<float, glm::vec3>> keys) {
  tracks.push_back(MakeTrack(std::move(path), Property::Scale, keys, [](glm::vec3 v) { return glm::vec4(v, 0); }));
  if (!keys.empty()) Grow(tracks.back().times.back());
  return *this;
}

AnimationClip& AnimationClip::Field(std::string path, std::string component, std::string field,
                                    std::vector<std::pair<float, float>> keys) {
  // The number travels in x, with the other three parts zero, so field tracks share the storage
  // and the blending of position tracks.
  Track track = MakeTrack(std::move(path), Property::Field, keys, [](float v) { return glm::vec4(v, 0, 0, 0); });
  track.component = std::move(component);
  track.field = std::move(field);
  tracks.push_back(std::move(track));
  if (!keys.empty()) Grow(tracks.back().times.back());
  return *this;
}

glm::vec4 AnimationClip::Sample(const Track& track, float time) const {
  const auto& times = track.times;
  if (times.empty()) return glm::vec4(0.0f);
  // Outside the keys the first or last value holds. These two returns also ensure that the search
  // below finds a key on either side of the time.
  if (time <= times.front()) return track.values.front();
  if (time >= times.back()) return track.values.back();
  // Finds the first key later than the time. With keys at 0, 1, 1 and 2 and a time of 1, next is 3
  // and previous is 2, so the second of the two equal keys wins and the value jumps there.
  size_t next = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
  size_t previous = next - 1;
  float span = times[next] - times[previous];
  // Between keys at 1 and 3 seconds, a time of 1.5 gives t = 0.25.
  float t = span > 0 ? (time - times[previous]) / span : 1.0f;
  // Blends orientations, not angles, and slerp takes the shorter way round: keys at 0 and 270
  // degrees about one axis turn 90 degrees backwards.
  if (track.property == Property::Rotation) {
    return PackRotation(glm::slerp(UnpackRotation(track.values[previous]), UnpackRotation(track.values[next]), t));
  }
  return track.values[previous] + (track.values[next] - track.values[previous]) * t;
}

bool AnimationClip::FromJson(const Json& json, AnimationClip& clip, std::string& error) {
  if (!json.is_object()) {
    error = "a clip must be an object";
    return false;
  }
  // Clears whatever the clip held before. After a failure it may be partly filled, so callers must
  // drop it, as both callers here do.
  clip = AnimationClip();
  if (!ReadText(json, "name", clip.name, error)) return false;
  if (clip.name.empty()) {
    error = "a clip needs a \"name\"";
    return false;
  }
  if (json.contains("wrapMode")) {
    const Json& wrap = json["wrapMode"];
    if (!wrap.is_string() || !ParseEnum(wrap.get<std::string>(), clip.wrapMode)) {
      error = "clip \"" + clip.name + "\": unknown wrapMode " + JsonText::Short(wrap);
      return false;
    }
  }
  // A clip without "tracks" is valid. The static empty list gives the reference below something
  // that outlives the statement.
  static const Json kNoTracks = Json::array();
  auto found = json.find("tracks");
  const Json& tracks = found == json.end() ? kNoTracks : *found;
  if (!tracks.is_array()) {
    error = "clip \"" + clip.name + "\": \"tracks\" must be a list";
    return false;
  }
  for (const Json& t : tracks) {
    Track track;
    if (!ReadTrack(t, track, error)) {
      error = "clip \"" + clip.name + "\": " + error;
      return false;
    }
    clip.Grow(track.times.back());
    clip.tracks.push_back(std::move(track));
  }
  // Read after the tracks, so that a written length replaces the one the keys led to, longer or
  // shorter: keys up to 2 seconds with a "length" of 1.5 give 1.5.
  if (auto length = json.find("length"); length != json.end()) {
    float seconds = 0;
    std::string why;
    if (!ReadNumber(*length, kLongestTime, seconds, why) || seconds < 0) {
      error = "clip \"" + clip.name + "\": \"length\" must be a number of seconds, not " + JsonText::Short(*length);
      return false;
    }
    clip.length = seconds;
  }
  return true;
}

// The lock is held while the file is read, so two threads asking for one library do not both read
// it. The reference returned points into the cache: adding other libraries leaves it valid,
// because std::map does not move its entries, but ClearLibraryCache ends it, so do not keep it
// across that call.
const std::vector<AnimationClipPtr>& AnimationClip::Library(std::string_view name) {
  LibraryCache& cache = Libraries();
  std::lock_guard lock(cache.mutex);
  auto it = cache.byName.find(name);
  if (it == cache.byName.end()) {
    std::string key(name);
    it = cache.byName.emplace(key, ReadLibrary(key)).first;
  }
  return it->second;
}

namespace {
AnimationClipPtr FindInLibrary(std::string_view libraryAndClip, std::string& error) {
  // Splits at the last slash, so a library name may hold slashes itself: "bikes/rider/idle" is the
  // clip "idle" in "bikes/rider". Of two clips with one name, the first in the file is returned.
  size_t slash = libraryAndClip.rfind('/');
  if (slash == std::string_view::npos) {
    error = "expected \"Library/clip\"";
    return nullptr;
  }
  std::string_view clipName = libraryAndClip.substr(slash + 1);
  for (const auto& clip : AnimationClip::Library(libraryAndClip.substr(0, slash))) {
    if (clip->name == clipName) return clip;
  }
  error = "no such clip";
  return nullptr;
}
}  // namespace

// Logs a failure and returns null; the field reader calls FindInLibrary itself so that it can
// throw the same message instead.
AnimationClipPtr AnimationClip::Find(std::string_view libraryAndClip) {
  std::string error;
  AnimationClipPtr clip = FindInLibrary(libraryAndClip, error);
  if (!clip) spdlog::error("Animation clip \"{}\": {}", libraryAndClip, error);
  return clip;
}

// Clips still held elsewhere live on through their shared pointers; the next request reads the
// file again and makes new ones.
void AnimationClip::ClearLibraryCache() {
  LibraryCache& cache = Libraries();
  std::lock_guard lock(cache.mutex);
  cache.byName.clear();
}

// Null clears the field, a string names a library clip, and any other value must be an object
// describing the clip in place. That clip is read into a fresh object first, so an error leaves
// the field's old clip there.
void FieldTraits<AnimationClipPtr>::FromJson(AnimationClipPtr& v, const Json& j, LoadContext&) {
  if (j.is_null()) {
    v.reset();
    return;
  }
  if (j.is_string()) {
    std::string error;
    v = FindInLibrary(j.get<std::string>(), error);
    if (!v) throw FieldError("animation clip \"" + j.get<std::string>() + "\": " + error);
    return;
  }
  auto clip = std::make_shared<AnimationClip>();
  std::string error;
  if (!AnimationClip::FromJson(j, *clip, error)) throw FieldError(error);
  v = std::move(clip);
}

void FieldTraits<AnimationClipPtr>::Write(const AnimationClipPtr& v, Json& out) {
  if (!v) {
    out = nullptr;
  } else {
    // ReadLibrary fills in the library name, so its clips are written in the "Library/clip" form
    // that FromJson looks up; a clip without a library is written as its bare name.
    out = v->library.empty() ? v->name : v->library + "/" + v->name;
  }
}

}  // namespace engine
