#include <gtest/gtest.h>

#include <set>
#include <string>

#include "hud/RacerName.h"
#include "hud/RacerPointer.h"
#include "hud/WaypointArrow.h"
#include "platform/core/Node.h"
#include "platform/ui/TextMesh.h"
#include "race/PlayerData.h"
#include "race/RaceManager.h"
#include "shell/MainManager.h"
#include "support/EngineFixture.h"
#include "support/WholeRace.h"

namespace {

using moltarra::RaceManager;
using moltarra::RacerName;
using moltarra::RacerPointer;

// Watches the race's markers every frame, from the set-up to the end of the race.
class MarkerWatch : public engine::Component {
 public:
  size_t mostNameTags = 0;
  size_t mostPointers = 0;
  std::set<std::string> labelsShown;  // every text a name tag showed
  bool tagFollowedThePlayer = false;
  bool pointerStrayed = false;      // a pointer not over its racer, or not at its height
  int nameTagsAfterTheFinish = -1;  // counted a frame after the player finished
  bool arrowShownDuringTheRace = false;
  bool arrowShownAfterTheFinish = false;
  int framesSinceFinish = -1;

  void OnLateFrame() override {
    RaceManager* race = RaceManager::Instance();
    if (!race) return;
    auto tags = engine::FindComponents<RacerName>();
    auto pointers = engine::FindComponents<RacerPointer>();
    mostNameTags = std::max(mostNameTags, tags.size());
    mostPointers = std::max(mostPointers, pointers.size());
    for (RacerName* tag : tags) {
      if (tag->target && tag->target->HasTag("Player")) tagFollowedThePlayer = true;
      const std::string& text = tag->GetComponent<engine::ui::TextMesh>()->text;
      if (!text.empty()) labelsShown.insert(text);
    }
    for (RacerPointer* pointer : pointers) {
      if (!pointer->target) continue;
      const glm::vec3 at = pointer->node().position();
      const glm::vec3 racer = pointer->target->node().position();
      if (std::abs(at.x - racer.x) > 1e-3f || std::abs(at.z - racer.z) > 1e-3f ||
          std::abs(at.y - pointer->wantedHeight()) > 1e-3f) {
        pointerStrayed = race->raceStarted;  // before its first frame a pointer stands where it was made
      }
    }
    const engine::SceneObject* arrow = engine::Find("WaypointArrow");
    if (race->raceStarted && !race->raceCompleted && arrow) arrowShownDuringTheRace = true;
    if (race->raceCompleted) {
      ++framesSinceFinish;
      if (framesSinceFinish == 1) nameTagsAfterTheFinish = static_cast<int>(tags.size());
      if (framesSinceFinish >= 1 && arrow) arrowShownAfterTheFinish = true;
    }
  }
};

// Someone watches: the markers only do their work for a screen.
class RaceMarkersTest : public testing_support::EngineTest {
 protected:
  RaceMarkersTest() { engine().SetWatched(true); }
};

// A one-lap race in the scene "Game" with five computer opponents: a name tag for each
// opponent and a pointer for every racer, tags that showed positions, names and distances
// of racers close ahead during the race, and none left once the player has finished.
TEST_F(RaceMarkersTest, ARaceSpawnsTheMarkersAndItsEndRemovesTheNameTags) {
  moltarra::PlayerData::LoadCurrency();
  testing_support::WholeRaceSettings settings;
  settings.laps = 1;
  settings.opponents = 5;
  MarkerWatch* watch = nullptr;
  settings.adjust = [&](RaceManager&) {
    watch = engine::CreateObject("Marker Watch")->AddComponent<MarkerWatch>();
    // The chase view comes up with the race, as the title's start button shows it.
    if (engine::SceneObject* view = moltarra::MainManager::Instance()->m_PlayerCamera.Get()) view->SetActive(true);
  };
  auto outcome = testing_support::RunWholeRace(engine(), settings);
  ASSERT_TRUE(outcome.started);
  ASSERT_NE(outcome.Player(), nullptr);
  ASSERT_TRUE(outcome.Player()->finished);
  ASSERT_NE(watch, nullptr);
  EXPECT_EQ(watch->mostNameTags, 5u);
  EXPECT_EQ(watch->mostPointers, 6u);
  EXPECT_FALSE(watch->tagFollowedThePlayer);
  EXPECT_FALSE(watch->pointerStrayed);
  EXPECT_FALSE(watch->labelsShown.empty()) << "no opponent was ever close ahead of the player";
  for (const std::string& text : watch->labelsShown) {
    EXPECT_TRUE(text.size() > 4 && text.back() == 'M') << text;  // "2  Ada Finch  14M"
  }
  EXPECT_EQ(watch->nameTagsAfterTheFinish, 0);
  EXPECT_EQ(engine::FindComponents<RacerPointer>().size(), 6u);  // the pointers stay with the racers
  EXPECT_TRUE(watch->arrowShownDuringTheRace);
  EXPECT_FALSE(watch->arrowShownAfterTheFinish);
}

}  // namespace
