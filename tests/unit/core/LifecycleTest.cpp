/*
 * Runs an engine frame by frame and checks when component hooks are called, how long handles stay
 * valid, and what the find functions see. Small test components append a line per hook to one
 * shared journal, and the tests compare that journal, or counts in it, with the expected order.
 * The journal is global, so the fixture empties it when it is constructed. Tests clear it again
 * after their set-up, which leaves just the hooks of the frames under study.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "support/EngineFixture.h"

namespace {

// One list for the recorders of all objects, so the order between objects shows as well as the
// order within one.
std::vector<std::string> journal;

// Writes every hook it receives into the journal, tagged with its label.
class Recorder : public engine::Component {
 public:
  std::string label = "r";
  // Registering Ping under its name is what lets CallByName, CallLater and CallEvery reach it from
  // a string.
  static void Describe(engine::Fields& f) { f.Add("label", &Recorder::label).Op("Ping", &Recorder::Ping); }
  void Ping() { journal.push_back(label + ".Ping"); }
  void OnCreate() override { journal.push_back(label + ".Create"); }
  void OnEnable() override { journal.push_back(label + ".Enable"); }
  void OnDisable() override { journal.push_back(label + ".Disable"); }
  void OnStart() override { journal.push_back(label + ".Start"); }
  void OnFrame() override { journal.push_back(label + ".Frame"); }
  void OnFixedStep() override { journal.push_back(label + ".Fixed"); }
  void OnLateFrame() override { journal.push_back(label + ".Late"); }
  void OnDestroy() override { journal.push_back(label + ".Destroy"); }
};
MOLTARRA_COMPONENT(Recorder);

// Hooks reached in other ways than a plain public override of Component's.
class FrameOnly : public engine::Component {
 public:
  // A described field, so Instantiate copies it: a component labelled "i" has a copy that also
  // writes "i.Frame", not the default "f.Frame".
  std::string label = "f";
  static void Describe(engine::Fields& f) { f.Add("label", &FrameOnly::label); }
  void OnFrame() override { journal.push_back(label + ".Frame"); }
};
MOLTARRA_COMPONENT(FrameOnly);
class InheritsFrame : public FrameOnly {};  // the hook comes from its base
MOLTARRA_COMPONENT(InheritsFrame);
// Private overrides still run when called through the base class, because C++ checks access
// against the static type of the call.
class PrivateHooks : public engine::Component {
 private:
  void OnFixedStep() override { journal.push_back("p.Fixed"); }
  void OnLateFrame() override { journal.push_back("p.Late"); }
};
MOLTARRA_COMPONENT(PrivateHooks);
class NoHooks : public engine::Component {};
MOLTARRA_COMPONENT(NoHooks);

class LifecycleTest : public testing_support::EngineTest {
 protected:
  // The test framework builds a new fixture object for each test, so entries of an earlier test
  // never leak into this one.
  LifecycleTest() { journal.clear(); }
};

TEST_F(LifecycleTest, CreatedBeforeEnabledBeforeFirstFrameThenFixedFrameLate) {
  auto* object = engine::CreateObject("A");
  object->AddComponent<Recorder>();
  // Both hooks run inside AddComponent, before any frame; Start waits for the first frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"r.Create", "r.Enable"}));
  journal.clear();
  Frames(1, 0.02f);  // exactly one fixed step in a 0.02 s frame
  EXPECT_EQ(journal, (std::vector<std::string>{"r.Start", "r.Fixed", "r.Frame", "r.Late"}));
}

// Each hook runs for every class that has it, however it got it, in the order the
// components joined, whether added in code, by type name or copied.
TEST_F(LifecycleTest, EveryClassWithAHookGetsItInJoiningOrder) {
  auto* first = engine::CreateObject("First");
  first->AddComponent<NoHooks>();
  first->AddComponent<InheritsFrame>()->label = "i";
  first->AddComponent("PrivateHooks");
  auto* second = engine::CreateObject("Second");
  second->AddComponent<Recorder>();
  second->AddComponent<FrameOnly>();
  // The copy joins last, so its two hooked components come after those of Second in each phase.
  engine::Instantiate(*first);
  // A frame of zero length gets the Start hooks out of the way without advancing game time, so the
  // 0.02 s frame below holds exactly one fixed step.
  Frames(1, 0.0f);
  journal.clear();
  Frames(1, 0.02f);
  // Phases come before objects: the fixed steps of all three objects, then the frames, then the
  // late frames. Within the fixed phase the order is First, Second, copy, hence p, r, p.
  EXPECT_EQ(journal, (std::vector<std::string>{"p.Fixed", "r.Fixed", "p.Fixed", "i.Frame", "r.Frame", "f.Frame",
                                               "i.Frame", "p.Late", "r.Late", "p.Late"}));
}

TEST_F(LifecycleTest, FixedStepsFollowGameTime) {
  auto* object = engine::CreateObject("A");
  object->AddComponent<Recorder>();
  Frames(1, 0.0f);
  journal.clear();
  Frames(10, 0.01f);  // 0.1 s of game time: five fixed steps
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.Fixed"), 5);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.Frame"), 10);
  journal.clear();
  // With game time stopped, ten frames of 0.05 s would otherwise be worth 25 fixed steps; none may
  // run, and the frame time reads zero.
  engine().time().SetTimeScale(0);
  Frames(10, 0.05f);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.Fixed"), 0);
  EXPECT_EQ(engine().time().frameTime(), 0.0f);
}

TEST_F(LifecycleTest, InactiveObjectWaitsForActivationAndDisablingStopsHooks) {
  auto* parent = engine::CreateObject("Parent");
  parent->SetActive(false);
  auto* child = engine::CreateObject("Child", &parent->node());
  child->AddComponent<Recorder>();
  Frames(2);
  // The child's own flag is on, yet the inactive parent holds back even the Create hook.
  EXPECT_TRUE(journal.empty());
  parent->SetActive(true);
  // Activation runs the missed hooks at once, without waiting for a frame.
  EXPECT_EQ(journal, (std::vector<std::string>{"r.Create", "r.Enable"}));
  Frames(1);
  journal.clear();
  parent->SetActive(false);
  Frames(1);
  // Disable is written when the parent goes inactive, and the frame after it adds nothing.
  EXPECT_EQ(journal, (std::vector<std::string>{"r.Disable"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameAndEmptiesHandles) {
  auto* object = engine::CreateObject("A");
  auto* recorder = object->AddComponent<Recorder>();
  engine::Ref<engine::SceneObject> objectRef(object);
  engine::Ref<Recorder> recorderRef(recorder);
  Frames(1);
  engine::Destroy(object);
  EXPECT_TRUE(objectRef);  // still there until the frame ends
  journal.clear();
  Frames(1, 0.0f);  // no fixed step in this frame
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(recorderRef);
  // The doomed component still gets its full last frame. Destruction follows the late hooks, and
  // Disable comes before Destroy.
  EXPECT_EQ(journal, (std::vector<std::string>{"r.Frame", "r.Late", "r.Disable", "r.Destroy"}));
  // A new object may reuse the slot; the old handle stays empty.
  engine::CreateObject("B")->AddComponent<Recorder>();
  EXPECT_FALSE(recorderRef);
}

TEST_F(LifecycleTest, FindAndOperationsByName) {
  auto* a = engine::CreateObject("Racer");
  a->SetTag("Player");
  auto* recorder = a->AddComponent<Recorder>();
  recorder->label = "p";
  auto* hidden = engine::CreateObject("Hidden");
  hidden->AddComponent<Recorder>();
  hidden->SetActive(false);
  EXPECT_EQ(engine::Find("Racer"), a);
  // Names are matched with case.
  EXPECT_EQ(engine::Find("racer"), nullptr);
  EXPECT_EQ(engine::Find("Hidden"), nullptr);
  EXPECT_EQ(engine::FindWithTag("Player"), a);
  // Components on inactive objects are left out unless the argument asks for them.
  EXPECT_EQ(engine::FindComponents<Recorder>().size(), 1u);
  EXPECT_EQ(engine::FindComponents<Recorder>(true).size(), 2u);
  journal.clear();
  EXPECT_TRUE(a->CallByName("Ping"));
  // A name without a registered operation returns false and writes nothing to the journal.
  EXPECT_FALSE(a->CallByName("Pong"));
  EXPECT_EQ(journal, (std::vector<std::string>{"p.Ping"}));
  EXPECT_NE(a->AddComponent("Recorder"), nullptr);
  EXPECT_EQ(a->AddComponent("NoSuchThing"), nullptr);
}

// A name looked for and not found (as code looking for an optional object every frame
// does) is found as soon as anything makes it findable.
TEST_F(LifecycleTest, ANameNotFoundIsFoundOnceSomethingMakesItFindable) {
  struct Case {
    const char* what;
    // Two stages, so that the lookup can miss between them: the outer function sets up the object,
    // and the function it returns makes the change.
    std::function<std::function<void()>()> arrange;  // returns what makes "Late" findable
  };
  // The child is handed out through the reference because the return value is the parent. The
  // child stays active itself; just the parent hides it.
  auto hiddenBelow = [](engine::SceneObject*& child) {
    auto* parent = engine::CreateObject("Parent");
    child = engine::CreateObject("Late", &parent->node());
    parent->SetActive(false);
    return parent;
  };
  const Case cases[] = {
      {"created", [] { return [] { engine::CreateObject("Late"); }; }},
      {"renamed",
       [] {
         auto* early = engine::CreateObject("Early");
         return std::function<void()>([early] { early->SetName("Late"); });
       }},
      {"activated",
       [] {
         auto* late = engine::CreateObject("Late");
         late->SetActive(false);
         return std::function<void()>([late] { late->SetActive(true); });
       }},
      {"its parent activated",
       [&] {
         engine::SceneObject* child = nullptr;
         auto* parent = hiddenBelow(child);
         return std::function<void()>([parent] { parent->SetActive(true); });
       }},
      {"taken from under an inactive parent",
       [&] {
         engine::SceneObject* child = nullptr;
         hiddenBelow(child);
         return std::function<void()>([child] { child->node().SetParent(nullptr); });
       }},
  };
  for (const Case& c : cases) {
    std::function<void()> makeFindable = c.arrange();
    // Repeated misses give a remembered "not found" the chance to form, which the change below
    // must then undo.
    for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(engine::Find("Late"), nullptr) << c.what;
    makeFindable();
    engine::SceneObject* found = engine::Find("Late");
    ASSERT_NE(found, nullptr) << c.what;
    EXPECT_EQ(found->name(), "Late") << c.what;
    // Renaming checks the opposite direction, that a remembered hit is dropped, and also frees the
    // name for the next case, since the objects stay in the scene.
    found->SetName("Gone");
    EXPECT_EQ(engine::Find("Late"), nullptr) << c.what;
  }
}

TEST_F(LifecycleTest, DelayedAndRepeatedCallsRunOnGameTime) {
  auto* recorder = engine::CreateObject("A")->AddComponent<Recorder>();
  Frames(1);
  journal.clear();
  recorder->CallLater("Ping", 0.5f);
  // Due at 1.0, 2.0 and 3.0 s of game time, alongside the single call at 0.5 s under the same
  // name.
  recorder->CallEvery("Ping", 1.0f, 1.0f);
  Seconds(0.45);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.Ping"), 0);
  // Game time is now about 0.55 s, past the single call but short of the first repeated one.
  Seconds(0.1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.Ping"), 1);
  engine().time().SetTimeScale(0);
  // Frames pass but game time stands still, so neither timer moves on.
  Frames(600);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.Ping"), 1);
  engine().time().SetTimeScale(1);
  // Game time reaches about 3.55 s, which adds three repeated calls to the first single one.
  Seconds(3.0);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.Ping"), 4);  // 1.0, 2.0 and 3.0
  recorder->CancelCalls("Ping");
  Seconds(2.0);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "r.Ping"), 4);
}

TEST_F(LifecycleTest, FindingRightAfterAnObjectMovesScenesSkipsItsOldPlace) {
  auto* moved = engine::CreateObject("Moved");
  moved->AddComponent<Recorder>();
  engine::CreateObject("Stays")->AddComponent<Recorder>();
  engine().KeepAcrossScenes(*moved);
  // Asked before any frame has run: the moved object must be counted once, neither in both scenes
  // nor in none.
  EXPECT_EQ(engine::FindComponents<Recorder>().size(), 2u);
  Frames(1);
  EXPECT_EQ(engine::FindComponents<Recorder>().size(), 2u);
}

TEST_F(LifecycleTest, ObjectsKeptAcrossScenesSurviveASwitch) {
  auto* kept = engine::CreateObject("Main Manager");
  kept->AddComponent<Recorder>()->label = "kept";
  engine().KeepAcrossScenes(*kept);
  engine::CreateObject("Local")->AddComponent<Recorder>()->label = "local";
  Frames(1);
  journal.clear();
  // The second argument is an empty function, so the new scene brings no objects and a "Main
  // Manager" found later can just be the kept one.
  engine().RequestSceneSwitch("Next", {});
  Frames(1);
  EXPECT_EQ(engine().activeScene().name(), "Next");
  EXPECT_NE(engine::Find("Main Manager"), nullptr);
  EXPECT_EQ(engine::Find("Local"), nullptr);
  // Find shows that the object is gone; the journal shows that its Destroy hook really ran.
  EXPECT_NE(std::find(journal.begin(), journal.end(), "local.Destroy"), journal.end());
  EXPECT_EQ(std::find(journal.begin(), journal.end(), "kept.Destroy"), journal.end());
}

}  // namespace
