/*
 * Ties a ClipPlayer to a scene object: the fields say which clips to load, calls are passed on by
 * clip name, and Advance moves the time on. Loading is lazy: lookups go through LoadClips first,
 * so a library or clip set after creation is found at the next lookup. The wrapMode field is
 * handed to the player both there and in Advance, so a change made in between takes hold.
 */
#include "platform/animation/Animation.h"

#include <spdlog/spdlog.h>

#include "platform/animation/AnimationSystem.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"

namespace engine {

MOLTARRA_COMPONENT(Animation);

void Animation::Describe(Fields& f) {
  f.Add("clip", &Animation::clip)
      .Add("playAutomatically", &Animation::playAutomatically)
      .Add("wrapMode", &Animation::wrapMode)
      .Add("library", &Animation::library)
      .Add("clips", &Animation::clips)
      .Op("Stop", static_cast<void (Animation::*)()>(&Animation::Stop));
}

void Animation::OnCreate() {
  AnimationSystem::Current().Add(*this);
  LoadClips();
}

void Animation::OnStart() {
  LoadClips();
  if (playAutomatically && !clip.empty()) Play(clip);
}

// Picks up clips named by the fields since the last look (fields may be set after
// the component was added).
void Animation::LoadClips() {
  player_.defaultWrap = wrapMode;
  // The library is looked up again only when its name changes. Clips already added from the
  // earlier one are not taken out here.
  if (!libraryLoaded_ || library != loadedLibrary_) {
    libraryLoaded_ = true;
    loadedLibrary_ = library;
    if (!library.empty()) {
      for (const auto& libraryClip : AnimationClip::Library(library)) player_.Add(libraryClip->name, libraryClip);
    }
  }
  // loadedClips_ counts the entries already handed over, so new clips belong at the end of the
  // list; an entry once counted is not looked at again.
  for (; loadedClips_ < clips.size(); ++loadedClips_) {
    if (const auto& listed = clips[loadedClips_]) player_.Add(listed->name, listed);
  }
}

ClipPlayer::State* Animation::Lookup(std::string_view name) {
  LoadClips();
  if (ClipPlayer::State* state = player_.Find(name)) return state;
  // insert reports true only for a name not yet in the set, so a call repeated every frame logs
  // its unknown name once.
  if (reportedUnknown_.insert(std::string(name)).second) {
    spdlog::error("Animation on \"{}\" has no clip \"{}\"", this->name(), name);
  }
  return nullptr;
}

void Animation::AddClip(AnimationClipPtr newClip, std::string name) {
  if (!newClip) return;
  LoadClips();
  if (name.empty() || name == newClip->name) {
    clips.push_back(newClip);
  } else {
    // Another name needs a copy: the clip may be shared with the library cache and other players,
    // and renaming it in place would rename it for them too.
    auto renamed = std::make_shared<AnimationClip>(*newClip);
    renamed->name = name;
    clips.push_back(std::move(renamed));
  }
  LoadClips();
}

AnimationClipPtr Animation::GetClip(std::string_view name) {
  LoadClips();
  ClipPlayer::State* state = player_.Find(name);
  return state ? state->clip : nullptr;
}

int Animation::clipCount() {
  LoadClips();
  return static_cast<int>(player_.states().size());
}

bool Animation::Play(std::string_view name) {
  ClipPlayer::State* state = Lookup(name);
  return state && player_.Play(*state);
}
bool Animation::Play() { return Play(clip); }
bool Animation::BlendTo(std::string_view name, float fadeLength) {
  ClipPlayer::State* state = Lookup(name);
  return state && player_.BlendTo(*state, fadeLength);
}
// Known goes through Lookup, so these calls load pending clips and report an unknown name before
// the player is asked.
bool Animation::PlayQueued(std::string_view name) { return Known(name) && player_.PlayQueued(name); }
bool Animation::Rewind(std::string_view name) { return Known(name) && player_.Rewind(name); }
void Animation::Stop() { player_.Stop(); }
bool Animation::Stop(std::string_view name) { return Known(name) && player_.Stop(name); }
// Asks the player directly: nothing is loaded and an unknown name is not logged.
bool Animation::IsPlaying(std::string_view name) { return player_.IsPlaying(name); }
bool Animation::isPlaying() { return player_.isPlaying(); }

ClipPlayer::State* Animation::State(std::string_view name) {
  LoadClips();
  return player_.Find(name);
}

void Animation::Sample() { player_.Apply(object()); }

void Animation::Advance(float dt) {
  player_.defaultWrap = wrapMode;
  player_.Update(dt, object(), Engine::Current().watched());
}

}  // namespace engine
