#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Fields.h"

namespace engine {

// What happens when a clip reaches its end. Default takes the player's own mode.
enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };

// Keyframed local transforms of a node tree, and designer float fields of components
// on it, over time. Keys are linearly interpolated (rotations by slerp); before the
// first key the first holds, after the last the last.
//
// File form (assets/animations/NAME.json holds {"clips": [ ... ]}):
//   {"name": "drive-start", "length": 1.0, "wrapMode": "Once",
//    "tracks": [
//      {"path": "Rider/Body", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [20, 0, 0]]]},
//      {"path": "", "property": "position", "keys": [[0, [0, 0, 0]], [0.5, [0, 0.2, 0]]]},
//      {"path": "Logo", "component": "UiImage", "field": "alpha", "keys": [[0, 0], [0.5, 1]]}]}
// "path" is the node below the animated object ("" for the object itself); property
// is "position", "rotation" (Euler degrees) or "scale"; a track with "component" and
// "field" drives that registered component's float field. "length" defaults to the
// last key's time.
struct AnimationClip {
  enum class Property { Position, Rotation, Scale, Field };

  struct Track {
    std::string path;
    Property property = Property::Position;
    std::string component;  // Field tracks: registered component type name
    std::string field;      // Field tracks: float field name
    std::vector<float> times;
    std::vector<glm::vec4> values;  // vec3 in xyz; quaternion as x, y, z, w; float in x
  };

  std::string name;
  std::string library;  // the file it came from, if any
  float length = 0;
  WrapMode wrapMode = WrapMode::Default;
  std::vector<Track> tracks;

  // Building in code (times in seconds; rotations in Euler degrees).
  AnimationClip& Position(std::string path, std::vector<std::pair<float, glm::vec3>> keys);
  AnimationClip& Rotation(std::string path, std::vector<std::pair<float, glm::vec3>> keys);
  AnimationClip& Scale(std::string path, std::vector<std::pair<float, glm::vec3>> keys);
  AnimationClip& Field(std::string path, std::string component, std::string field,
                       std::vector<std::pair<float, float>> keys);

  // A rotation as a track keeps it (x, y, z, w), and back.
  static glm::vec4 PackRotation(const glm::quat& q) { return glm::vec4(q.x, q.y, q.z, q.w); }
  static glm::quat UnpackRotation(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }

  // The track's value at a time within the clip.
  glm::vec4 Sample(const Track& track, float time) const;

  // Reads one clip; false with a reason on a malformed clip.
  static bool FromJson(const Json& json, AnimationClip& clip, std::string& error);
  // All clips of assets/animations/NAME.json, read once and cached; an error line and
  // nothing when the file is missing or broken.
  static const std::vector<std::shared_ptr<const AnimationClip>>& Library(std::string_view name);
  // "Library/clip": one clip of a library; null (with an error line) when there is none.
  static std::shared_ptr<const AnimationClip> Find(std::string_view libraryAndClip);
  static void ClearLibraryCache();

 private:
  void Grow(float time) { length = std::max(length, time); }
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

// Clip fields load from "Library/clip" or an inline clip object.
template <>
struct FieldTraits<AnimationClipPtr> {
  static constexpr const char* name = "animation clip";
  static void FromJson(AnimationClipPtr& v, const Json& j, LoadContext& context);
  static void Write(const AnimationClipPtr& v, Json& out);
};

}  // namespace engine

MOLTARRA_ENUM_NAMES(engine::WrapMode, "Default", "Once", "Loop", "PingPong", "ClampForever");
