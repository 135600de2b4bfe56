#pragma once
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/core/Component.h"

namespace engine {

// Plays named transform clips on its object and the nodes below it: Play jumps to a
// clip, BlendTo blends over to it, PlayQueued starts one when the others have
// ended. A clip that is already playing keeps its time when played again (Rewind
// restarts it). Clips come from the library file (assets/animations/LIBRARY.json),
// the clips list, or AddClip.
class Animation : public Component {
 public:
  std::string clip;  // played before the first frame when playAutomatically
  bool playAutomatically = true;
  WrapMode wrapMode = WrapMode::Once;  // for clips that leave it to the player
  std::string library;
  std::vector<AnimationClipPtr> clips;

  static void Describe(Fields& f);

  void AddClip(AnimationClipPtr newClip, std::string name = {});
  AnimationClipPtr GetClip(std::string_view name);
  int clipCount();

  // Each returns false (with one error line per unknown name) when there is no such clip.
  bool Play(std::string_view name);
  bool Play();  // the default clip
  bool BlendTo(std::string_view name, float fadeLength = 0.3f);
  bool PlayQueued(std::string_view name);
  bool Rewind(std::string_view name);
  void Stop();
  bool Stop(std::string_view name);
  bool IsPlaying(std::string_view name);
  bool isPlaying();
  // The playing state of a clip (time, speed, weight) for code that adjusts it.
  ClipPlayer::State* State(std::string_view name);
  // Writes the pose at the current times now.
  void Sample();

  void OnCreate() override;
  void OnStart() override;
  void Advance(float dt);

 private:
  void LoadClips();
  bool Known(std::string_view name) { return Lookup(name) != nullptr; }
  // The state of that clip, or null with one error line per unknown name.
  ClipPlayer::State* Lookup(std::string_view name);

  ClipPlayer player_;
  std::string loadedLibrary_;
  size_t loadedClips_ = 0;
  bool libraryLoaded_ = false;
  std::unordered_set<std::string> reportedUnknown_;
};

}  // namespace engine
