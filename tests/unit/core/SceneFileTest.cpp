/*
 * Loads scenes written as JSON, from text and from files in a temporary folder, and checks the
 * objects built and the error lines logged. Correct input is read into a component with many kinds
 * of fields and compared value by value. Faulty input goes through tables that pair a text with
 * the expected message and often the number of root objects, on the rule that one fault gives one
 * error and the rest still loads. Tests that write files point the shared asset root at the
 * temporary folder and put the old root back at the end.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Layers.h"
#include "platform/core/Node.h"
#include "platform/resources/AssetPaths.h"
#include "platform/resources/Resources.h"
#include "platform/resources/SceneFile.h"
#include "platform/resources/SceneManager.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

namespace {

// The order counts: a scene may give the mode as a number, and 1 must mean LapKnockout.
enum class Mode { Circuit, LapKnockout, TimeTrial };

// A struct with its own Describe, so a list of these can be read from an array of JSON objects.
// Keys left out keep the defaults: {"amount": 500} leaves unlock empty.
struct Reward {
  int amount = 0;
  std::string unlock;
  static void Describe(engine::Fields& f) { f.Add("amount", &Reward::amount).Add("unlock", &Reward::unlock); }
};

// Covers whole number, float, flag, string, enum, vector, list of structs, and references to an
// object and to a component, so one component exercises the reading of each kind.
class Settings : public engine::Component {
 public:
  int totalLaps = 3;
  float speed = 1.5f;
  bool on = false;
  std::string label;
  Mode mode = Mode::Circuit;
  glm::vec3 offset{0};
  std::vector<Reward> rewards;
  engine::Ref<engine::SceneObject> finish;
  // The file gives the path of an object; the reference ends up at the Settings component on that
  // object.
  engine::Ref<Settings> other;
  static void Describe(engine::Fields& f) {
    f.Add("totalLaps", &Settings::totalLaps).Add("speed", &Settings::speed).Add("on", &Settings::on);
    f.Add("label", &Settings::label).Add("mode", &Settings::mode).Add("offset", &Settings::offset);
    f.Add("rewards", &Settings::rewards).Add("finish", &Settings::finish).Add("other", &Settings::other);
  }
};
MOLTARRA_COMPONENT(Settings);

}  // namespace

// The names must stand in the order of the enumerators, since they are matched by position:
// "TimeTrial" is third and so stands for value 2.
MOLTARRA_ENUM_NAMES(Mode, "Circuit", "LapKnockout", "TimeTrial");

namespace {

using SceneFileTest = testing_support::EngineTest;

// Race refers to Track and Finish, which come later in the text, so references can be settled just
// after the objects exist. The text also gives a whole number for the float speed, and the mode
// once by name and once as the number 1.
const char* kGood = R"({"objects": [
  {"name": "Race", "tag": "GameController", "layer": "IgnoreCollision", "position": [1, 2, 3], "rotation": [0, 90, 0],
   "components": [{"type": "Settings", "totalLaps": 5, "speed": 2, "on": true, "label": "x", "mode": "TimeTrial",
                   "offset": [0, 1, 0], "rewards": [{"amount": 1000, "unlock": "Track2"}, {"amount": 500}],
                   "finish": "Track/Finish", "other": "Track"}]},
  {"name": "Track", "components": [{"type": "Settings", "enabled": false, "mode": 1}],
   "children": [{"name": "Finish", "active": false}]}
]})";

TEST_F(SceneFileTest, LoadsObjectsFieldsAndReferences) {
  auto result = engine::SceneFile::LoadText(kGood, "good.json", scene());
  EXPECT_EQ(result.errors, 0);
  // Asserted rather than expected, because the lines below index into the roots.
  ASSERT_EQ(result.roots.size(), 2u);
  auto* race = result.roots[0];
  EXPECT_EQ(race->tag(), "GameController");
  EXPECT_EQ(race->layer(), engine::Layers::Index("IgnoreCollision"));
  EXPECT_NEAR(race->node().euler().y, 90.0f, 1e-3f);
  auto* settings = race->GetComponent<Settings>();
  EXPECT_EQ(settings->totalLaps, 5);
  EXPECT_FLOAT_EQ(settings->speed, 2.0f);
  EXPECT_EQ(settings->mode, Mode::TimeTrial);
  ASSERT_EQ(settings->rewards.size(), 2u);
  EXPECT_EQ(settings->rewards[0].unlock, "Track2");
  EXPECT_EQ(settings->rewards[1].amount, 500);
  ASSERT_TRUE(settings->finish);
  EXPECT_EQ(settings->finish->name(), "Finish");
  // The target is inactive, and the reference finds it all the same.
  EXPECT_FALSE(settings->finish->activeOwn());
  ASSERT_TRUE(settings->other);
  // A disabled component can be a reference target too.
  EXPECT_FALSE(settings->other->enabled());
  EXPECT_EQ(settings->other->mode, Mode::LapKnockout);
}

TEST_F(SceneFileTest, FaultsAreLoggedWithFileAndPlaceAndTheRestLoads) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Each text has one fault, in object A, followed by a correct object B whose arrival shows that
  // loading went on.
  const Case cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}, {"name": "B"}]})",
       "unknown component type \"Nope\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Settings", "laps": 2}]}, {"name": "B"}]})",
       "unknown field \"laps\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Settings", "totalLaps": "three"}]}, {"name": "B"}]})",
       "field \"totalLaps\": expected integer"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Settings", "finish": "Nowhere/X"}]}, {"name": "B"}]})",
       "reference \"Nowhere/X\" points nowhere"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Settings", "mode": "Sprint"}]}, {"name": "B"}]})",
       "unknown value \"Sprint\""},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case, so a message from an earlier case cannot satisfy the checks
    // of this one.
    testing_support::LogCapture log;
    // Objects of earlier cases stay in the scene; the roots in the result are those of this load
    // alone.
    auto result = engine::SceneFile::LoadText(c.text, "broken.json", scene());
    EXPECT_EQ(result.errors, 1) << c.text;
    EXPECT_TRUE(log.Contains("broken.json: objects[0] \"A\"")) << log.text();
    EXPECT_TRUE(log.Contains(c.expected)) << log.text();
    EXPECT_EQ(result.roots.size(), 2u);  // the rest still loads
  }
}

TEST_F(SceneFileTest, SyntaxErrorNamesLineAndMissingFileIsReported) {
  testing_support::LogCapture log;
  // The doubled comma stands after the line break, so the message has to count lines to name the
  // second one.
  auto result = engine::SceneFile::LoadText("{\"objects\": [\n  {\"name\": \"A\",,}\n]}", "syntax.json", scene());
  EXPECT_EQ(result.errors, 1);
  EXPECT_TRUE(log.Contains("syntax.json: line 2")) << log.text();
  // A file that does not exist gives an empty result and a log line rather than an exception.
  auto missing = engine::SceneFile::LoadInto(tempDir() / "absent.json", scene());
  EXPECT_TRUE(missing.roots.empty());
  EXPECT_TRUE(log.Contains("absent.json: file not found"));
}

TEST_F(SceneFileTest, TemplatesNestAndScenesSwitchByName) {
  // The asset root is static and outlives the test, so it is saved here and put back on the last
  // line.
  std::filesystem::path saved = engine::AssetPaths::Root();
  engine::AssetPaths::SetRoot(tempDir());
  std::filesystem::create_directories(tempDir() / "templates" / "Parts");
  std::filesystem::create_directories(tempDir() / "scenes");
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // anything tries to load it.
  std::ofstream(tempDir() / "templates" / "Parts" / "Wheel.json")
      << R"({"objects": [{"name": "Wheel", "components": [{"type": "Settings", "totalLaps": 9}], "children": [{"name": "Rim"}]}]})";
  // The object using the template gives its own name and position. The path "Bike/Front/Rim"
  // therefore goes through "Front", not the template's "Wheel", and on into a child that just the
  // template contains.
  std::ofstream(tempDir() / "scenes" / "Level.json")
      << R"({"objects": [{"name": "Bike", "children": [{"name": "Front", "template": "Parts/Wheel", "position": [0, 0, 1]}],
                          "components": [{"type": "Settings", "finish": "Bike/Front/Rim"}]}]})";
  engine::SceneManager::LoadScene("Level");
  // The scene change happens in the frame after the request, so nothing is checked before it.
  Frames(1);
  EXPECT_EQ(engine::SceneManager::activeSceneName(), "Level");
  auto* bike = engine::Find("Bike");
  ASSERT_NE(bike, nullptr);
  auto* front = bike->node().Find("Front");
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front->object().GetComponent<Settings>()->totalLaps, 9);
  EXPECT_EQ(bike->GetComponent<Settings>()->finish->name(), "Rim");

  auto operation = engine::SceneManager::LoadSceneInBackground("Level");
  EXPECT_FALSE(operation->isDone());
  // Bounded to five frames, so a load that never finishes fails the check below instead of hanging
  // the test.
  for (int i = 0; i < 5 && !operation->isDone(); ++i) Frames(1);
  EXPECT_TRUE(operation->isDone());
  EXPECT_FLOAT_EQ(operation->progress(), 1.0f);

  // A scene that comes in while a load runs takes the load its predecessor asked for with it.
  std::ofstream(tempDir() / "scenes" / "Other.json") << R"({"objects": [{"name": "Other"}]})";
  auto dropped = engine::SceneManager::LoadSceneInBackground("Level");
  Frames(1);
  engine::SceneManager::LoadScene("Other");
  // Enough frames for the dropped load to have taken over if it were still running; Other must
  // stay active.
  Frames(5);
  EXPECT_EQ(engine::SceneManager::activeSceneName(), "Other");
  EXPECT_FALSE(dropped->isDone());

  // A scene that is not there, or whose file cannot be read, fails: nobody waits for it for ever,
  // and the active scene stays.
  testing_support::LogCapture log;
  // A scene that does not exist has failed by the time the call returns, with no frame in between.
  EXPECT_TRUE(engine::SceneManager::LoadSceneInBackground("Missing")->failed());
  // A directory with the name of a scene file: the path exists, yet there is no text to read from
  // it.
  std::filesystem::create_directories(tempDir() / "scenes" / "Folder.json");
  auto unreadable = engine::SceneManager::LoadSceneInBackground("Folder");
  Frames(3);
  EXPECT_TRUE(unreadable->failed());
  EXPECT_FALSE(unreadable->isDone());
  EXPECT_EQ(engine::SceneManager::activeSceneName(), "Other");
  EXPECT_TRUE(log.Contains("Folder.json: scene \"Folder\" could not be read")) << log.text();
  // Clears the cache before the root goes back, so what was loaded from the temporary folder is
  // not handed to later tests.
  engine::Resources::ClearCache();
  engine::AssetPaths::SetRoot(saved);
}

// Nesting of `levels` children below one root, written without recursion.
std::string NestedChildren(int levels) {
  // One level gives a root "L" with the child "Leaf". Each level adds an object and an array, so
  // the JSON nests about twice as deep as the objects do.
  std::string text = R"({"objects": [)";
  for (int i = 0; i < levels; ++i) text += R"({"name": "L", "children": [)";
  text += R"({"name": "Leaf"})";
  for (int i = 0; i < levels; ++i) text += "]}";
  return text + "]}";
}

// A count of 3 gives "1,1,1". Zero still gives a single "1".
std::string ManyOnes(int count) {
  std::string text = "1";
  for (int i = 1; i < count; ++i) text += ",1";
  return text;
}

// Two levels give "offset": [[]]. Object B follows the deep value, so the number of roots tells
// whether the whole text or just the field was refused.
std::string DeepFieldValue(int levels) {
  return R"({"objects": [{"name": "A", "components": [{"type": "Settings", "offset": )" + std::string(levels, '[') +
         std::string(levels, ']') + "}]}, {\"name\": \"B\"}]}";
}

TEST_F(SceneFileTest, BadFilesGiveOneLineAndLoadWhatTheyCan) {
  struct Case {
    std::string text;
    const char* expected;
    // Tells how far the damage goes: 0 when the text as a whole is refused, 1 when a lone tree is
    // cut at the depth limit, 2 when just one field is lost.
    size_t roots;
  };
  // Three depth limits are kept apart. 69 nested objects make about 140 JSON levels, below 256, so
  // the limit of 64 objects answers; 40 brackets in a field stay below 256 too, but exceed the 32
  // allowed there. Numbers differ likewise: 1e20 is written as a fraction type and is no integer,
  // 99999999999 is an integer too big for the field, 1e300 fits a double but not a float, and
  // 1e400 fits neither, so the parser gives up on the whole text.
  const Case cases[] = {
      {NestedChildren(100000), "nested deeper than 256 levels; the file is not loaded", 0},
      {NestedChildren(engine::SceneFile::kMaxObjectDepth + 5), "objects nest deeper than 64 levels", 1},
      {DeepFieldValue(100000), "nested deeper than 256 levels", 0},
      {DeepFieldValue(40), "field \"offset\" nests deeper than 32 levels", 2},
      {R"({"objects": [{"name": "A", "components": [{"type": "Settings", "totalLaps": 1e20}]}, {"name": "B"}]})",
       "field \"totalLaps\": expected integer, found number", 2},
      {R"({"objects": [{"name": "A", "components": [{"type": "Settings", "totalLaps": 99999999999}]}, {"name": "B"}]})",
       "field \"totalLaps\": the number 99999999999 is out of range", 2},
      {R"({"objects": [{"name": "A", "components": [{"type": "Settings", "speed": 1e300}]}, {"name": "B"}]})",
       "field \"speed\": the number 1e+300 is out of range", 2},
      {R"({"objects": [{"name": "A", "components": [{"type": "Settings", "speed": 1e400}]}]})",
       "top: number overflow parsing '1e400'", 0},
      {R"({"objects": [{"name": "A", "components": [{"type": "Settings", "offset": [0, 1e300, 0]}]}, {"name": "B"}]})",
       "field \"offset\": the number 1e+300 is out of range", 2},
      {R"({"objects": [{"name": "A", "components": [{"type": "Settings", "label": [)" + ManyOnes(5000) +
           R"(]}]}, {"name": "B"}]})",
       "field \"label\": expected a string, found array [...]", 2},
      {R"({"objects": [{"name": "A", "components": [{"type": "Settings", "speed": 1)" + std::string(5000, '0') +
           R"(}]}]})",
       "top: number overflow parsing '10000000000", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    testing_support::LogCapture log;
    auto result = engine::SceneFile::LoadText(c.text, "bad.json", scene());
    EXPECT_EQ(result.errors, 1);
    // Failure output is cut to 2000 characters, because a log line could repeat an input of
    // megabytes.
    ASSERT_EQ(log.errors().size(), 1u) << log.text().substr(0, 2000);
    // Matters most for the array of 5000 ones and the number of 5001 digits, which the message has
    // to shorten.
    EXPECT_LT(log.errors()[0].size(), 300u) << "the error line holds the whole value";
    EXPECT_TRUE(log.Contains(c.expected)) << log.text().substr(0, 2000);
    EXPECT_EQ(result.roots.size(), c.roots);
  }
}

TEST_F(SceneFileTest, TemplatesThatIncludeThemselvesAreRefusedNamingTheChain) {
  std::filesystem::path saved = engine::AssetPaths::Root();
  engine::AssetPaths::SetRoot(tempDir());
  std::filesystem::create_directories(tempDir() / "templates");
  // Writes a template whose one object has a child made from the template named in the second
  // argument.
  auto write = [&](const char* name, const char* includes) {
    std::ofstream(tempDir() / "templates" / (std::string(name) + ".json"))
        << R"({"objects": [{"name": ")" << name << R"(", "children": [{"template": ")" << includes << R"("}]}]})";
  };
  write("Self", "Self");
  // These two include each other, so the loop closes at the second step and a check for direct
  // self-inclusion would miss it.
  write("Ping", "Pong");
  write("Pong", "Ping");
  struct Case {
    const char* scene;
    const char* chain;
  };
  const Case cases[] = {{R"({"objects": [{"template": "Self"}]})", "Self -> Self"},
                        {R"({"objects": [{"template": "Ping"}]})", "Ping -> Pong -> Ping"}};
  for (const Case& c : cases) {
    testing_support::LogCapture log;
    auto result = engine::SceneFile::LoadText(c.scene, "cycle.json", scene());
    // The load must stop at the first repetition: one error, not one for each turn of the loop.
    ASSERT_EQ(log.errors().size(), 1u) << log.text();
    EXPECT_TRUE(log.Contains("includes itself (" + std::string(c.chain) + ")")) << log.text();
    ASSERT_EQ(result.roots.size(), 1u);  // the outer copy still loads
  }
  engine::Resources::ClearCache();
  engine::AssetPaths::SetRoot(saved);
}

// A scene built on another: the base's objects, the scene's own, and changed fields.
TEST_F(SceneFileTest, SceneBuildsOnABaseAndChangesItsFields) {
  std::filesystem::path saved = engine::AssetPaths::Root();
  engine::AssetPaths::SetRoot(tempDir());
  std::filesystem::create_directories(tempDir() / "scenes");
  std::ofstream(tempDir() / "scenes" / "Base.json")
      << R"({"objects": [{"name": "Race", "components": [{"type": "Settings", "totalLaps": 3, "label": "base",
                          "rewards": [{"amount": 1}], "finish": "Track/Finish"}]},
                         {"name": "Track", "children": [{"name": "Finish"}, {"name": "Start"}]}]})";
  // A change names an object by path and a component by type, and lists just the fields to
  // replace. The finish path leads to an object of the base, so the lookup has to cover base and
  // scene together.
  std::ofstream(tempDir() / "scenes" / "Derived.json") << R"({"base": "Base", "objects": [{"name": "Extra"}],
             "changes": [{"object": "Race", "component": "Settings",
                          "fields": {"totalLaps": 7, "rewards": [{"amount": 5}, {"amount": 2}], "finish": "Track/Start"}}]})";
  testing_support::LogCapture log;
  engine::SceneManager::LoadScene("Derived");
  Frames(1);
  EXPECT_TRUE(log.errors().empty()) << log.text();
  ASSERT_NE(engine::Find("Extra"), nullptr);
  auto* race = engine::Find("Race")->GetComponent<Settings>();
  EXPECT_EQ(race->totalLaps, 7);
  EXPECT_EQ(race->label, "base");  // fields the change does not name stay as the base has them
  // A changed list replaces the old one. The base has one reward and the change has two, so the
  // result is two and not three.
  ASSERT_EQ(race->rewards.size(), 2u);
  EXPECT_EQ(race->rewards[0].amount, 5);
  // The reference follows the changed path, not the "Track/Finish" of the base.
  EXPECT_EQ(race->finish->name(), "Start");
  engine::AssetPaths::SetRoot(saved);
}

TEST_F(SceneFileTest, FaultyBasesAndChangesGiveOneLineAndTheSceneStillLoads) {
  std::filesystem::path saved = engine::AssetPaths::Root();
  engine::AssetPaths::SetRoot(tempDir());
  std::filesystem::create_directories(tempDir() / "scenes");
  // Builds on itself, so loading it goes on until the depth limit stops it.
  std::ofstream(tempDir() / "scenes" / "Loop.json") << R"({"base": "Loop", "objects": [{"name": "Again"}]})";
  // Ends in the middle of the array, which makes the base itself unreadable.
  std::ofstream(tempDir() / "scenes" / "Broken.json") << R"({"objects": [)";
  std::ofstream(tempDir() / "scenes" / "Plain.json") << R"({"objects": [{"name": "Race"}]})";
  struct Case {
    const char* text;
    const char* expected;
    size_t roots;
  };
  // Whatever is wrong with the base, the scene's own objects load. The loop yields five roots:
  // "Own" from the text and one "Again" from each of the four levels allowed. In the rows on Plain
  // the one root is the base's Race, since the text adds no objects; a change that cannot be
  // applied is skipped.
  const Case cases[] = {
      {R"({"base": "Nowhere", "objects": [{"name": "Own"}]})", "base scene \"Nowhere\" not found", 1},
      {R"({"base": 3, "objects": [{"name": "Own"}]})", "\"base\" must be the name of a scene", 1},
      {R"({"base": "Broken", "objects": [{"name": "Own"}]})", "Broken.json: line 1", 1},
      {R"({"base": "Loop", "objects": [{"name": "Own"}]})", "scenes build on each other deeper than 4 levels", 5},
      {R"({"base": "Plain", "objects": [], "changes": [{"object": "Gone", "component": "Settings", "fields": {}}]})",
       "no object \"Gone\" to change", 1},
      {R"({"base": "Plain", "objects": [], "changes": [{"object": "Race", "component": "Settings", "fields": {}}]})",
       "object \"Race\" has no component Settings to change", 1},
      {R"({"base": "Plain", "objects": [], "changes": [{"object": "Race"}]})",
       "a change needs an \"object\" path, a \"component\" type and \"fields\"", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    testing_support::LogCapture log;
    auto result = engine::SceneFile::LoadText(c.text, "scene.json", scene());
    ASSERT_EQ(log.errors().size(), 1u) << log.text();
    EXPECT_TRUE(log.Contains(c.expected)) << log.text();
    EXPECT_EQ(result.roots.size(), c.roots);
  }
  engine::AssetPaths::SetRoot(saved);
}

}  // namespace
