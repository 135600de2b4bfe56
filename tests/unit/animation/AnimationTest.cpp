/*
 * Checks how animation clips become poses and field values as frames go by: blending, queueing,
 * wrapping at the end, skipped writes when nobody watches, loading from JSON and the Animator's
 * named states. Clips are built in code or read from library files written to a temporary folder,
 * then played for a counted number of frames of a sixtieth of a second. Expected values therefore
 * follow from frames divided by 60 and linear interpolation between keys. Two fixtures share the
 * work: one has a bike with a rider node, the other redirects the asset root. The error tests
 * capture the log and count its lines.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/animation/Animation.h"
#include "platform/animation/Animator.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/physics/BoxCollider.h"
#include "platform/resources/AssetPaths.h"
#include "platform/resources/SceneFile.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

namespace {

using engine::AnimationClip;
using engine::AnimationClipPtr;

// A component with a number field for field tracks (a panel's alpha).
class Fader : public engine::Component {
 public:
  // Starts at 1, so a value of 0.5 in a test can only come from a track.
  float alpha = 1;
  // Makes the number reachable by the text name "alpha", which the field tracks and the scene JSON
  // below use.
  static void Describe(engine::Fields& f) { f.Add("alpha", &Fader::alpha); }
};
// Registers the type under its name, so that a scene file can create it with "type": "Fader".
MOLTARRA_COMPONENT(Fader);

// Both keys hold the same position, so the pose is constant over the whole clip. When such clips
// are blended, the result depends on their weights alone and not on their times.
AnimationClipPtr Hold(const std::string& name, glm::vec3 position, float length = 1.0f) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  clip->Position("Rider", {{0.0f, position}, {length, position}});
  return clip;
}

// A bike with the Animation component and a child node "Rider", the path that the clips here move.
class AnimationTest : public testing_support::EngineTest {
 protected:
  AnimationTest() {
    // Unwatched, the engine leaves poses of purely drawn nodes unwritten, and the rider has no
    // collider; without this the position checks would see it standing still.
    engine().SetWatched(true);
    bike_ = engine::CreateObject("Bike");
    rider_ = engine::CreateObject("Rider", &bike_->node());
    animation_ = bike_->AddComponent<engine::Animation>();
  }
  engine::Animation& animation() { return *animation_; }
  glm::vec3 rider() const { return rider_->node().localPosition(); }

  engine::SceneObject* bike_;
  engine::SceneObject* rider_;
  engine::Animation* animation_;
};

// The two clips hold x at -1 and 1, so x shows the balance of weights directly: after 15 of the 30
// fade frames it is 0.5 * -1 + 0.5 * 1 = 0.
TEST_F(AnimationTest, CrossFadeBlendsLinearlyFromOneClipToTheOther) {
  animation().AddClip(Hold("drive-left", {-1, 0, 0}));
  animation().AddClip(Hold("drive-right", {1, 0, 0}));
  animation().State("drive-left")->wrapMode = engine::WrapMode::Loop;
  animation().State("drive-right")->wrapMode = engine::WrapMode::Loop;
  ASSERT_TRUE(animation().Play("drive-left"));
  Frames(1);
  EXPECT_FLOAT_EQ(rider().x, -1);

  ASSERT_TRUE(animation().BlendTo("drive-right", 0.5f));
  Frames(15);  // a quarter second: half way
  EXPECT_NEAR(rider().x, 0.0f, 1e-4f);
  EXPECT_TRUE(animation().IsPlaying("drive-left"));
  EXPECT_NEAR(animation().State("drive-left")->weight + animation().State("drive-right")->weight, 1.0f, 1e-5f);
  Frames(15);
  EXPECT_NEAR(rider().x, 1.0f, 1e-4f);
  EXPECT_FALSE(animation().IsPlaying("drive-left")) << "faded out clips stop";
  EXPECT_TRUE(animation().IsPlaying("drive-right"));

  // Cross-fading to the clip already playing keeps it going without a restart.
  float time = animation().State("drive-right")->time;
  // A restart would put the time back near zero; instead it must advance by just the one frame run
  // below.
  animation().BlendTo("drive-right", 0.3f);
  Frames(1);
  EXPECT_NEAR(animation().State("drive-right")->time, time + 1.0f / 60, 1e-5f);
}

// The first clip only turns the rider and the second only moves it, so each one's effect can be
// read separately. The first lasts 1 s, that is 60 frames, and the second loops every 0.5 s.
TEST_F(AnimationTest, QueuedClipStartsWhenTheFirstEnds) {
  auto start = std::make_shared<AnimationClip>();
  start->name = "drive-start";
  start->Rotation("Rider", {{0.0f, {0, 0, 0}}, {1.0f, {0, 90, 0}}});
  auto loop = std::make_shared<AnimationClip>();
  loop->name = "drive-loop";
  loop->wrapMode = engine::WrapMode::Loop;
  loop->Position("Rider", {{0.0f, {0, 0, 0}}, {0.5f, {0, 1, 0}}});
  animation().AddClip(start);
  animation().AddClip(loop);

  // A fade of zero seconds gives the clip its full weight at once, so the rotation after 30 frames
  // is an exact half of 90 degrees.
  animation().BlendTo("drive-start", 0.0f);
  animation().PlayQueued("drive-loop");
  Frames(30);
  EXPECT_TRUE(animation().IsPlaying("drive-start"));
  EXPECT_FALSE(animation().IsPlaying("drive-loop"));
  EXPECT_NEAR(rider_->node().localEuler().y, 45.0f, 0.01f);
  // This makes 59 frames in all, one short of the end, so the queued clip must still be waiting.
  Frames(29);
  EXPECT_FALSE(animation().IsPlaying("drive-loop"));
  Frames(1);  // one second: the start has played
  EXPECT_FALSE(animation().IsPlaying("drive-start"));
  EXPECT_TRUE(animation().IsPlaying("drive-loop"));
  // 15 frames are 0.25 s, half way through the 0.5 s rise, hence y = 0.5. The 30 frames further
  // down add one whole loop and must lead back to the same height.
  Frames(15);
  EXPECT_NEAR(animation().State("drive-loop")->time, 0.25f, 1e-3f);
  EXPECT_NEAR(rider().y, 0.5f, 1e-3f);
  EXPECT_NEAR(rider_->node().localEuler().y, 90.0f, 0.01f) << "the start clip left its last pose";
  Frames(30);  // loops round
  EXPECT_NEAR(rider().y, 0.5f, 1e-2f);
}

TEST_F(AnimationTest, WrapModesDecideWhatHappensAtTheEnd) {
  struct Case {
    engine::WrapMode wrap;
    float expectedY;  // after 1.25 s of a 1 s clip rising from 0 to 1
    bool playing;
  };
  // 75 frames are 1.25 s of a 1 s clip. Loop starts over and reaches 0.25, PingPong has turned
  // back and come down to 0.75, and the other two stay at the end height of 1. Once and
  // ClampForever differ only in whether the clip still counts as playing.
  for (Case c : {Case{engine::WrapMode::Once, 1.0f, false}, Case{engine::WrapMode::Loop, 0.25f, true},
                 Case{engine::WrapMode::PingPong, 0.75f, true}, Case{engine::WrapMode::ClampForever, 1.0f, true}}) {
    auto* object = engine::CreateObject("Lift");
    auto* lift = object->AddComponent<engine::Animation>();
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "rise";
    // An empty path means the object that carries the Animation component itself.
    clip->Position("", {{0.0f, {0, 0, 0}}, {1.0f, {0, 1, 0}}});
    lift->wrapMode = c.wrap;
    lift->AddClip(clip);
    lift->Play("rise");
    Frames(75);
    EXPECT_NEAR(object->node().localPosition().y, c.expectedY, 1e-3f) << engine::EnumName(c.wrap);
    EXPECT_EQ(lift->IsPlaying("rise"), c.playing) << engine::EnumName(c.wrap);
    engine::Destroy(object);
  }
}

TEST_F(AnimationTest, FadingInFromRestBlendsWithThePoseBeforeTheClip) {
  // Set before the clip starts, because this is the pose it fades in from. With the clip at half
  // weight after 30 of 60 frames, y is 0.5 * 2 + 0.5 * 0 = 1.
  rider_->node().SetLocalPosition({0, 2, 0});
  animation().AddClip(Hold("lean", {0, 0, 0}));
  animation().BlendTo("lean", 1.0f);
  Frames(30);
  EXPECT_NEAR(rider().y, 1.0f, 1e-3f);
}

TEST_F(AnimationTest, CopiesOfATemplateKeepTheClipsAddedInCode) {
  animation().AddClip(Hold("wave", {0, 3, 0}));
  auto* copy = engine::Instantiate(*bike_);
  auto* copied = copy->GetComponent<engine::Animation>();
  ASSERT_NE(copied, nullptr);
  // Compares pointers, not contents: a clip changed through one component changes for the other as
  // well.
  EXPECT_EQ(copied->GetClip("wave"), animation().GetClip("wave")) << "clips are shared, not copied";
  copied->Play("wave");
  Frames(1);
  EXPECT_FLOAT_EQ(copy->node().Find("Rider")->localPosition().y, 3.0f);
  EXPECT_FLOAT_EQ(rider().y, 0.0f) << "the original is untouched";
}

TEST_F(AnimationTest, FieldTracksDriveComponentNumbers) {
  auto* panel = engine::CreateObject("Logo", &bike_->node());
  auto* fader = panel->AddComponent<Fader>();
  auto fade = std::make_shared<AnimationClip>();
  fade->name = "fade-in";
  // The arguments are node path, component type, field name and keys of time and value. 15 frames
  // are 0.25 s, half of the fade, so alpha is 0.5.
  fade->Field("Logo", "Fader", "alpha", {{0.0f, 0.0f}, {0.5f, 1.0f}});
  animation().AddClip(fade);
  animation().Play("fade-in");
  Frames(15);
  EXPECT_NEAR(fader->alpha, 0.5f, 1e-4f);
}

// With nobody watching, a pose that moves only drawn nodes is left unwritten while the clip
// keeps its time; a pose that moves something the physics meets, or that sets a component's
// field, is written all the same.
TEST_F(AnimationTest, NobodyWatchingLeavesOnlyTheDrawnPosesUnwritten) {
  // The first three flags say what is added to the plain bike and rider; written says whether the
  // rider's node is expected to move while nobody watches.
  struct Case {
    const char* what;
    bool colliderOnRider, colliderBelowRider, fieldTrack;
    bool written;
  };
  const Case cases[] = {
      {"drawn nodes only", false, false, false, false},
      {"a collider on the moved node", true, false, false, true},
      {"a collider below the moved node", false, true, false, true},
      {"a field track beside the pose", false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets an engine of its own that has not been set to watched, unlike the fixture's.
    // The variable shares its name with the namespace, but engine:: still finds the namespace
    // because lookup before :: ignores variables.
    engine::Engine engine(5);
    auto* bike = engine::CreateObject("Bike");
    auto* rider = engine::CreateObject("Rider", &bike->node());
    if (c.colliderOnRider) rider->AddComponent<engine::BoxCollider>();
    if (c.colliderBelowRider) engine::CreateObject("Seat", &rider->node())->AddComponent<engine::BoxCollider>();
    auto* fader = engine::CreateObject("Logo", &bike->node())->AddComponent<Fader>();
    auto slide = std::make_shared<AnimationClip>();
    slide->name = "slide";
    slide->Position("Rider", {{0.0f, {0, 0, 0}}, {1.0f, {2, 0, 0}}});
    // The field sits on another node than the rider, yet this case expects the rider's position to
    // be written too: one field track is enough for the clip's whole pose.
    if (c.fieldTrack) slide->Field("Logo", "Fader", "alpha", {{0.0f, 0.0f}, {1.0f, 1.0f}});
    auto* animation = bike->AddComponent<engine::Animation>();
    animation->AddClip(slide);
    ASSERT_TRUE(animation->Play("slide"));
    // 30 ticks are 0.5 s, so a slide from 0 to 2 over one second stands at 1 if it is written and
    // at 0 if it is not.
    for (int i = 0; i < 30; ++i) engine.Tick(1.0f / 60);
    EXPECT_NEAR(rider->node().localPosition().x, c.written ? 1.0f : 0.0f, 1e-4f);
    if (c.fieldTrack) {
      EXPECT_NEAR(fader->alpha, 0.5f, 1e-4f);
    }

    // Once someone watches, the pose is that of the clip's time, which ran on.
    engine.SetWatched(true);
    // The 31st tick gives 2 * 31 / 60, about 1.033. Had the clip's time stood still while
    // unwatched, x would be only about 0.033.
    engine.Tick(1.0f / 60);
    EXPECT_NEAR(rider->node().localPosition().x, 2.0f * 31 / 60, 1e-4f);
  }
}

// Two calls with the same unknown clip name give one error, and a track whose node is missing
// gives one more although the clip runs for three frames; that makes the two lines counted below.
TEST_F(AnimationTest, UnknownClipsAndNodesAreReportedOnce) {
  testing_support::LogCapture log;
  EXPECT_FALSE(animation().Play("wheelie"));
  EXPECT_FALSE(animation().BlendTo("wheelie", 0.3f));
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "ghost";
  clip->Position("Nobody/Here", {{0.0f, {0, 1, 0}}});
  animation().AddClip(clip);
  animation().Play("ghost");
  Frames(3);
  EXPECT_EQ(log.CountOf("[error]"), 2) << log.text();
  EXPECT_TRUE(log.Contains("\"wheelie\""));
  EXPECT_TRUE(log.Contains("\"Nobody/Here\""));
}

// For clips that come from library files. The asset root and the library cache are reached through
// static calls and outlive a single test, so the fixture sets them up and puts them back.
class AnimationFileTest : public testing_support::EngineTest {
 protected:
  // The old root is saved in the initialiser list, before the body replaces it. The cache is
  // cleared so that a library loaded earlier under the same name cannot stand in for the file a
  // test writes.
  AnimationFileTest() : previousRoot_(engine::AssetPaths::Root()) {
    engine().SetWatched(true);
    engine::AssetPaths::SetRoot(tempDir());
    std::filesystem::create_directories(tempDir() / "animations");
    engine::AnimationClip::ClearLibraryCache();
  }
  ~AnimationFileTest() override {
    engine::AssetPaths::SetRoot(previousRoot_);
    engine::AnimationClip::ClearLibraryCache();
  }
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before a loader opens it. Call this before the library is first asked for.
  void WriteLibrary(const std::string& name, const std::string& text) {
    std::ofstream(tempDir() / "animations" / (name + ".json")) << text;
  }

 private:
  std::filesystem::path previousRoot_;
};

TEST_F(AnimationFileTest, LibraryClipsLoadFromJsonAndPlayAutomatically) {
  // Three clips, of which "broken" names a property that is not accepted. It must cost one error
  // and leave the other two usable.
  WriteLibrary("Rider", R"({"clips": [
    {"name": "drive-loop", "wrapMode": "Loop", "tracks": [
      {"path": "Body", "property": "position", "keys": [[0, [0, 0, 0]], [2, [0, 2, 0]]]},
      {"path": "Body", "property": "rotation", "keys": [[0, [0, 0, 0]], [2, [0, 0, 40]]]}]},
    {"name": "backwards", "length": 3, "tracks": [
      {"path": "", "property": "scale", "keys": [[0, [1, 1, 1]], [1, [2, 2, 2]]]}]},
    {"name": "broken", "tracks": [{"path": "Body", "property": "colour", "keys": [[0, 1]]}]}
  ]})");
  testing_support::LogCapture log;
  // The scene names both the library and the clip to start, so no test code calls Play. The error
  // is counted straight after loading, before any frame has run.
  engine::SceneFile::LoadText(R"({"objects": [{"name": "Rider", "components": [
      {"type": "Animation", "library": "Rider", "clip": "drive-loop"}],
      "children": [{"name": "Body"}]}]})",
                              "rider scene", scene());
  EXPECT_EQ(log.CountOf("[error]"), 1) << log.text();
  EXPECT_TRUE(log.Contains("colour"));

  auto* rider = engine::Find("Rider");
  auto* animation = rider->GetComponent<engine::Animation>();
  EXPECT_EQ(animation->clipCount(), 2);
  // The last key is at 1 s, but a length given in the file takes precedence over it.
  EXPECT_FLOAT_EQ(animation->GetClip("backwards")->length, 3.0f);
  // 30 frames are 0.5 s, a quarter of the 2 s clip: 2 / 4 = 0.5 in height and 40 / 4 = 10 degrees
  // of turn.
  Frames(30);
  EXPECT_TRUE(animation->IsPlaying("drive-loop"));
  engine::Node* body = rider->node().Find("Body");
  EXPECT_NEAR(body->localPosition().y, 0.5f, 1e-3f);
  EXPECT_NEAR(body->localEuler().z, 10.0f, 0.01f);
}

// Needs no engine or fixture, since a clip is read straight from parsed JSON. Each case must be
// refused with a message that contains the given text.
TEST(AnimationClipTest, ClipsWithNumbersBeyondReasonAreRefusedWithTheFault) {
  std::string manyKeys = R"({"name": "long", "tracks": [{"path": "", "property": "position", "keys": [)";
  // The loop includes both ends, which makes 100001 keys, one more than allowed. Their times end
  // at 100000 s, below the limit of a million, so the number of keys is the only fault.
  for (int i = 0; i <= 100000; ++i) manyKeys += (i ? ", [" : "[") + std::to_string(i) + ", [0, 0, 0]]";
  manyKeys += "]}]}";
  struct Case {
    const char* what;
    std::string json;
    const char* fault;
  };
  // Wraps a key list in an otherwise valid clip, so that the keys are the only thing that can be
  // refused.
  auto track = [](const std::string& keys) {
    return R"({"name": "c", "tracks": [{"path": "Body", "property": "position", "keys": )" + keys + "}]}";
  };
  // Some numbers do not fit a float at all, such as 1e39; others do but pass the limits for times
  // or values, such as 2e6 seconds or -1e10. Keys are numbered from 0 in the messages, so a fault
  // in the second key reads "key 1".
  std::vector<Case> cases = {
      {"a time past a float", track("[[1e300, [0, 0, 0]]]"), "key 0: the number 1e+300 is out of range"},
      {"a time past a million seconds", track("[[0, [0, 0, 0]], [2e6, [0, 0, 0]]]"),
       "key 1: the number 2000000.0 is out of range"},
      {"a value past a float", track("[[0, [0, 1e39, 0]]]"), "key 0: the number 1e+39 is out of range"},
      {"a value past a billion", track("[[0, [0, 0, -1e10]]]"), "out of range"},
      {"a value that is text", track(R"([[0, [0, "up", 0]]])"), "expected a number, found string \"up\""},
      {"a key without its value", track("[[0]]"), "key 0: keys are [time, [x, y, z]]"},
      {"a path that is a number", R"({"name": "c", "tracks": [{"path": 5, "property": "scale", "keys": [[0, 1]]}]})",
       "\"path\": expected a string, found number 5"},
      {"a name that is a number", R"({"name": 7})", "\"name\": expected a string, found number 7"},
      {"a length past a float", R"({"name": "c", "length": 1e300})", "\"length\" must be a number of seconds"},
      {"a negative length", R"({"name": "c", "length": -1})", "\"length\" must be a number of seconds, not -1"},
      {"a hundred thousand and one keys", manyKeys, "has 100001 keys; at most 100000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnimationClip clip;
    std::string error;
    // Every text here is well-formed JSON, so parsing succeeds and the refusal comes from
    // FromJson.
    EXPECT_FALSE(AnimationClip::FromJson(engine::Json::parse(c.json), clip, error));
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
  }
}

TEST_F(AnimationFileTest, ABrokenLibraryGivesOneLineWithItsPlace) {
  WriteLibrary("Broken", "{\"clips\": [\n  {\"name\": \"a\", \"tracks\": [}]}");
  // The first clip is refused for its numeric name; the second has no tracks and is still
  // accepted.
  WriteLibrary("Mistyped", R"({"clips": [{"name": 3}, {"name": "fine"}]})");
  testing_support::LogCapture log;
  EXPECT_TRUE(AnimationClip::Library("Broken").empty());
  EXPECT_TRUE(log.Contains("Broken.json: line 2, column")) << log.text();
  ASSERT_EQ(AnimationClip::Library("Mistyped").size(), 1u);  // the other clips of a library still load
  EXPECT_EQ(log.CountOf("[error]"), 2) << log.text();
}

// The tracks name no path, so they drive the Fader on the Animator's own object. Clips are given
// as library/clip, and the one state whose clip does not exist accounts for the single error at
// loading.
TEST_F(AnimationFileTest, AnimatorPlaysStatesByNameAndMovesOnWhenOneEnds) {
  WriteLibrary("Logo", R"({"clips": [
    {"name": "open", "tracks": [{"component": "Fader", "field": "alpha", "keys": [[0, 0], [0.5, 1]]}]},
    {"name": "close", "tracks": [{"component": "Fader", "field": "alpha", "keys": [[0, 1], [0.2, 0]]}]}]})");
  testing_support::LogCapture log;
  engine::SceneFile::LoadText(R"({"objects": [{"name": "Logo panel", "components": [
      {"type": "Fader", "alpha": 0},
      {"type": "Animator", "defaultState": "Panel Open", "states": [
        {"name": "Panel Open", "clip": "Logo/open", "loop": false, "next": "Shown"},
        {"name": "Shown"},
        {"name": "Panel Close", "clip": "Logo/close", "loop": false},
        {"name": "Lost", "clip": "Logo/missing"}]}]}]})",
                              "splash", scene());
  EXPECT_EQ(log.CountOf("[error]"), 1) << log.text();
  auto* panel = engine::Find("Logo panel");
  auto* animator = panel->GetComponent<engine::Animator>();
  auto* fader = panel->GetComponent<Fader>();
  // 15 frames are half of the 0.5 s opening clip. The 16 that follow bring the count to 31, just
  // past its end at 30, so that the move to the "next" state has taken place.
  Frames(15);
  EXPECT_EQ(animator->currentStateName(), "Panel Open");
  EXPECT_NEAR(fader->alpha, 0.5f, 1e-3f);
  EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-3f);
  Frames(16);
  EXPECT_EQ(animator->currentStateName(), "Shown");
  EXPECT_NEAR(fader->alpha, 1.0f, 1e-3f) << "the state without a clip holds the pose";

  EXPECT_TRUE(animator->Play("Panel Close"));
  // Six frames are 0.1 s, half of the 0.2 s closing clip, so alpha has come down from 1 to 0.5.
  Frames(6);
  EXPECT_TRUE(animator->IsInState("Panel Close"));
  EXPECT_NEAR(fader->alpha, 0.5f, 1e-3f);
  // An unknown state is refused on every call but logged only for the first, and the state that
  // was playing stays current.
  EXPECT_FALSE(animator->Play("Panel Shut"));
  EXPECT_FALSE(animator->Play("Panel Shut"));
  EXPECT_EQ(log.CountOf("Panel Shut"), 1);
  EXPECT_EQ(animator->currentStateName(), "Panel Close");
}

}  // namespace
