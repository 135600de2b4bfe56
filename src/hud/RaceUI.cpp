/*
 * Drives the race HUD: it copies race, ranking and vehicle state into labels, gauges and panels,
 * and carries out pause, restart and exit. OnFrame pulls that state afresh while a watched race
 * runs, whereas the main panels change when HandlePanelActivation is called. MainManager's running
 * flag gates the race labels, but the replay bar is updated without it. Label and panel references
 * may be unset, in which case the helpers pass over them. Messages and fades run as coroutines
 * spread over several frames.
 */
#include "hud/RaceUI.h"

#include <nlohmann/json.hpp>

#include <spdlog/spdlog.h>
#include <optional>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/math/Formats.h"
#include "platform/math/Numbers.h"
#include "platform/resources/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMesh.h"
#include "platform/ui/UiImage.h"
#include "race/RaceManager.h"
#include "replay/ReplayManager.h"
#include "shell/MainManager.h"
#include "track/BestLapKeys.h"
#include "track/RankManager.h"
#include "track/Statistics.h"
#include "vehicles/Car_Controller.h"
#include "vehicles/Motorbike_Controller.h"

namespace moltarra {

MOLTARRA_COMPONENT(RaceUI);

engine::Ref<RaceUI> RaceUI::instance;

namespace {

using RaceType = RaceManager::RaceType;

void SetLabel(const engine::Ref<engine::ui::Text>& label, std::string_view text) {
  if (engine::ui::Text* t = label.Get()) t->SetText(text);
}

void SetPanelShown(const engine::Ref<engine::SceneObject>& panel, bool shown) {
  if (engine::SceneObject* p = panel.Get()) p->SetActive(shown);
}

std::string Number(int value) { return std::to_string(value); }

// What the vehicle gauges show, read from the player's car or motorbike controller.
struct VehicleReadout {
  float speed = 0;  // whole mph
  int gear = 0;
  float nitro = 0;  // 0..1
};

// Serves both controllers because they share these three field names. The braces fill
// VehicleReadout by position, so its fields must stay in the order speed, gear, nitro.
template <class Controller>
VehicleReadout ReadoutOf(const Controller& controller) {
  return {controller.currentSpeed, controller.currentGear, controller.nitroCapacity};
}

// The car controller is looked for first. The empty result lets the gauges tell an object without
// either controller from a vehicle standing still.
std::optional<VehicleReadout> ReadVehicle(const engine::SceneObject& vehicle) {
  if (const auto* car = vehicle.GetComponent<Car_Controller>()) return ReadoutOf(*car);
  if (const auto* bike = vehicle.GetComponent<Motorbike_Controller>()) return ReadoutOf(*bike);
  return std::nullopt;
}

}  // namespace

void RaceUI::RaceStandings::Describe(engine::Fields& f) {
  f.Add("racePanelRank", &RaceStandings::racePanelRank)
      .Add("pos", &RaceStandings::pos)
      .Add("name", &RaceStandings::name)
      .Add("time", &RaceStandings::time);
}

void RaceUI::Describe(engine::Fields& f) {
  f.Add("player", &RaceUI::player)
      .Add("racePanel", &RaceUI::racePanel)
      .Add("pausePanel", &RaceUI::pausePanel)
      .Add("raceCompletePanel", &RaceUI::raceCompletePanel)
      .Add("knockoutPanel", &RaceUI::knockoutPanel)
      .Add("replayPanel", &RaceUI::replayPanel)
      .Add("rank", &RaceUI::rank)
      .Add("lap", &RaceUI::lap)
      .Add("currentLapTime", &RaceUI::currentLapTime)
      .Add("previousLapTime", &RaceUI::previousLapTime)
      .Add("bestLapTime", &RaceUI::bestLapTime)
      .Add("totalTime", &RaceUI::totalTime)
      .Add("countdown", &RaceUI::countdown)
      .Add("raceInfo", &RaceUI::raceInfo)
      .Add("wrongwayText", &RaceUI::wrongwayText)
      .Add("rewardText", &RaceUI::rewardText)
      .Add("raceStandings", &RaceUI::raceStandings)
      .Add("positionsPanel", &RaceUI::positionsPanel)
      .Add("menuScene", &RaceUI::menuScene)
      .Add("currentSpeed", &RaceUI::currentSpeed)
      .Add("currentGear", &RaceUI::currentGear)
      .Add("nitroBar", &RaceUI::nitroBar)
      .Add("speedText3D", &RaceUI::speedText3D)
      .Add("needle", &RaceUI::needle)
      .Add("minNeedleAngle", &RaceUI::minNeedleAngle)
      .Add("maxNeedleAngle", &RaceUI::maxNeedleAngle)
      .Add("rotationMultiplier", &RaceUI::rotationMultiplier)
      .Add("screenFade", &RaceUI::screenFade)
      .Add("fadeSpeed", &RaceUI::fadeSpeed)
      .Add("fadeOnStart", &RaceUI::fadeOnStart)
      .Add("fadeOnExit", &RaceUI::fadeOnExit)
      .Add("progressBar", &RaceUI::progressBar)
      .Op("InitializeUI", &RaceUI::InitializeUI)
      .Op("MobileUI", &RaceUI::MobileUI)
      .Op("HandlePanelActivation", &RaceUI::HandlePanelActivation)
      .Op("UpdateRaceStandings", &RaceUI::UpdateRaceStandings)
      .Op("UpdateReplayUI", &RaceUI::UpdateReplayUI)
      .Op("PauseResume", &RaceUI::PauseResume)
      .Op("Restart", &RaceUI::Restart)
      .Op("Exit", &RaceUI::Exit);
}

// ---- life of the component ---------------------------------------------------------

void RaceUI::OnCreate() { instance = this; }

// Clears the shared reference only while it still points here. If another HUD has registered
// itself in the meantime, its registration must outlast the end of this one.
void RaceUI::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

void RaceUI::OnStart() {
  // Has to come before InitializeUI, whose panel step asks Running and so needs the manager to be
  // set.
  m_MainManager = MainManager::Instance();
  if (!racePanel || !pausePanel || !raceCompletePanel) {
    // Only logged: the start goes on, since SetPanelShown passes over a panel that is not set.
    spdlog::error("The race HUD \"{}\" needs its racePanel, pausePanel and raceCompletePanel", name());
  }
  InitializeUI();
  if (fadeOnStart && screenFade) StartRoutine(ScreenFadeOut(fadeSpeed));
}

// False until OnStart has found a MainManager, so code behind this check may use m_MainManager
// without testing it.
bool RaceUI::Running() const { return m_MainManager && m_MainManager->bRunning; }

// The labels, standings and dials only show: with nobody watching they are left as they are.
void RaceUI::OnFrame() {
  if (!engine::Engine::Current().watched()) return;
  // The replay plays after the race, when the running state is over.
  if (RaceManager* race = RaceManager::Instance(); race && race->viewingReplay) UpdateReplayUI();
  if (!Running()) return;
  // The player is looked up by tag until an object with Statistics turns up, and is then kept. The
  // labels start on the frame after that.
  if (!player) {
    if (engine::SceneObject* found = engine::FindWithTag("Player")) player = found->GetComponent<Statistics>();
    return;
  }
  RaceManager* race = RaceManager::Instance();
  if (!race) return;
  UpdateRaceLabels(*race);
  if (race->raceCompleted) UpdateRaceStandings();
  VehicleGUI();
}

// Blanking raceInfo does more than tidy the screen: RaceInfo shows a message only while that label
// is empty, so leftover scene text would block the messages.
void RaceUI::InitializeUI() {
  for (const RaceStandings& row : raceStandings) {
    SetLabel(row.racePanelRank, "");
    SetLabel(row.pos, "");
    SetLabel(row.name, "");
    SetLabel(row.time, "");
  }
  for (auto* label : {&rank, &lap, &currentLapTime, &previousLapTime, &bestLapTime, &totalTime, &countdown, &raceInfo,
                      &wrongwayText, &rewardText}) {
    SetLabel(*label, "");
  }
  HandlePanelActivation();
  // The call goes by the name under which Describe registers MobileUI, so the two strings have to
  // stay the same.
  CallLater("MobileUI", 2);
}

void RaceUI::MobileUI() {
  engine::SceneObject* pause = engine::Find("Pause_UI");
  if (!pause) return;
  if (auto* button = pause->GetComponent<engine::ui::Button>()) {
    // The listener keeps a Ref instead of a bare this and tests it on each press, because the
    // button can call it long after this function has returned.
    engine::Ref<RaceUI> self(this);
    button->onClick.AddListener([self] {
      if (self) self->PauseResume();
    });
  }
}

// ---- the race screen's labels ------------------------------------------------------

void RaceUI::UpdateRaceLabels(const RaceManager& race) {
  // Neither dereference is tested here: OnFrame returns early without a player, and Running is
  // false without a MainManager.
  const Statistics& me = *player;
  const MainManager& texts = *m_MainManager;
  const RankManager* ranking = RankManager::Instance();
  const std::string racers = Number(ranking ? ranking->currentRacers : 0);
  // Every race type speaks the player's language where the shell has the words.
  const std::string wrongWay = me.goingWrongway ? texts.strWrongWay : "";
  // The lap label differs by type. Time Trial shows the lap alone, Checkpoints shows checkpoints
  // out of their number, such as "CP 3/8", and the others show the lap out of the total, such as
  // "2/3" after the shell's word for it.
  switch (race._raceType) {
    case RaceType::TimeTrial:
      SetLabel(rank, texts.strPos + Number(me.rank) + "/" + racers);
      SetLabel(lap, texts.strLap + Number(me.lap));
      SetLabel(currentLapTime, "Current " + me.currentLapTime);
      SetLabel(totalTime, "Total " + me.totalRaceTime);
      break;
    case RaceType::Checkpoints:
      SetLabel(rank, texts.strPos + Number(me.rank) + "/" + racers);
      SetLabel(lap, "CP " + Number(me.checkpoint) + "/" + Number(static_cast<int>(me.checkpoints.size())));
      SetLabel(currentLapTime, texts.strTime + me.currentLapTime);
      SetLabel(totalTime, "");
      SetLabel(previousLapTime, "");
      SetLabel(bestLapTime, "");
      SetLabel(wrongwayText, wrongWay);
      UpdateRacePanelPositions(false);
      // Leaves before the shared part below, which would write the last and best lap labels again
      // that were just cleared.
      return;
    default:
      SetLabel(rank, texts.strPos + Number(me.rank) + "/" + racers);
      SetLabel(lap, texts.strLap + Number(me.lap) + "/" + Number(race.totalLaps));
      SetLabel(currentLapTime, "Current " + me.currentLapTime);
      SetLabel(totalTime, texts.strTime + me.totalRaceTime);
      break;
  }
  SetLabel(previousLapTime, me.prevLapTime.empty() ? "Last --:--:--" : "Last " + me.prevLapTime);
  if (bestLapTime) {
    engine::Store* store = engine::Store::Current();
    // Named as the statistics store it, after the track raced.
    if (bestLapKey_.empty()) bestLapKey_ = BestLapKeys::Time(BestLapKeys::TrackName());
    // The store is read each time the labels are updated, so a best lap saved during the race
    // shows without further notice. Until there is one the dashes stay.
    SetLabel(bestLapTime, store && store->Has(bestLapKey_) ? "Best " + store->GetString(bestLapKey_) : "Best --:--:--");
  }
  if (race._raceType == RaceType::TimeTrial) {
    SetLabel(wrongwayText, wrongWay);
    // A time trial hides the list whatever the number of racers; for the other types that number
    // decides.
    ShowPositionsPanel(false);
    return;
  }
  SetLabel(wrongwayText, wrongWay);
  UpdateRacePanelPositions(race._raceType == RaceType::SpeedTrap);
}

void RaceUI::ShowPositionsPanel(bool shown) {
  engine::SceneObject* panel = positionsPanel.Get();
  // This runs with the label updates, so SetActive is called only when the panel's own state
  // really has to change.
  if (panel && panel->activeOwn() != shown) panel->SetActive(shown);
}

void RaceUI::UpdateRacePanelPositions(bool withSpeeds) {
  const RankManager* ranking = RankManager::Instance();
  // Asking for more than one racer also means the cast to size_t below never meets a negative
  // count.
  const bool listed = !raceStandings.empty() && ranking && ranking->totalRacers > 1;
  ShowPositionsPanel(listed);
  if (!listed) return;
  // The smallest of the three sizes bounds the loop: 8 racers with 8 ranks but 6 rows fill 6
  // lines. Rows past that number are not touched.
  const size_t places =
      std::min({static_cast<size_t>(ranking->totalRacers), raceStandings.size(), ranking->racerRanks.size()});
  for (size_t i = 0; i < places; ++i) {
    engine::ui::Text* line = raceStandings[i].racePanelRank.Get();
    engine::SceneObject* racer = ranking->racerRanks[i].racer.Get();
    if (!line || !racer) continue;
    const Statistics* stats = racer->GetComponent<Statistics>();
    // A racer without Statistics is listed with rank 0 and gets no speed.
    std::string text = Number(stats ? stats->rank : 0) + ".  " + racer->name();
    if (withSpeeds && stats) text += "   [" + engine::math::FormatDecimal(stats->speedRecord) + " mph]";
    line->SetText(text);
  }
}

void RaceUI::VehicleGUI() {
  engine::SceneObject& vehicle = player->object();
  std::optional<VehicleReadout> readout = ReadVehicle(vehicle);
  // Without a readout these labels and the nitro bar keep what they last showed, while the needle
  // below goes to its minimum angle.
  if (readout) {
    SetLabel(currentSpeed, Number(engine::math::RoundHalfEvenInt(readout->speed)) + " mph");
    SetLabel(currentGear, "Gear " + Number(readout->gear));
    if (nitroBar) nitroBar->fillAmount = readout->nitro;
  }
  if (needle) {
    const float fraction = readout ? readout->speed / maxNeedleAngle : 0.0f;
    // maxNeedleAngle is both the end of the dial and the speed that counts as full scale. With a
    // minimum of 0, a maximum of 200 and a multiplier of 1, a speed of 50 gives the fraction 0.25
    // and the angle 50, which is set as -50 about z.
    needleRotation_ = engine::math::Lerp(minNeedleAngle, maxNeedleAngle, fraction * rotationMultiplier);
    engine::Node& hand = needle->node();
    glm::vec3 angles = hand.localEuler();
    hand.SetLocalEuler({angles.x, angles.y, -needleRotation_});
  }
  // The search by name is repeated only while the reference is unset; once found, the text is
  // kept.
  if (!speedText3D) {
    if (engine::SceneObject* text3D = engine::Find("3DSpeedText"))
      speedText3D = text3D->GetComponent<engine::ui::TextMesh>();
  }
  if (speedText3D && readout) speedText3D->SetText(Number(engine::math::RoundHalfEvenInt(readout->speed)) + " MPH");
}

// ---- panels and the end of the race ------------------------------------------------

void RaceUI::HandlePanelActivation() {
  RaceManager* race = RaceManager::Instance();
  if (!race) return;
  if (!Running()) {
    // Once the result popup has taken over, only the replay opens and closes its panel,
    // in place of the result card.
    SetPanelShown(replayPanel, race->viewingReplay);
    if (m_MainManager) m_MainManager->ShowReplay(race->viewingReplay);
    return;
  }
  // The pause state sets a base layout and the three blocks after it override it in turn, so their
  // order matters and the last one that applies wins. With viewingReplay set, replayPanel is the
  // only one of the five left shown.
  if (!race->racePaused) {
    SetPanelShown(racePanel, true);
    SetPanelShown(pausePanel, false);
    SetPanelShown(raceCompletePanel, false);
    SetPanelShown(knockoutPanel, false);
    SetPanelShown(replayPanel, false);
  } else {
    SetPanelShown(pausePanel, true);
    SetPanelShown(racePanel, false);
    SetPanelShown(raceCompletePanel, false);
    SetPanelShown(knockoutPanel, false);
    SetPanelShown(replayPanel, false);
  }
  // The shell's result popup presents the end of the race; it leaves the running state.
  if (race->raceCompleted) {
    SetPanelShown(racePanel, false);
    SetPanelShown(knockoutPanel, false);
    SetPanelShown(replayPanel, false);
    // No test of m_MainManager is needed in these blocks, because Running has already returned
    // false if it is missing.
    m_MainManager->Completed();
  }
  if (race->raceKO) {
    SetPanelShown(racePanel, false);
    SetPanelShown(raceCompletePanel, false);
    SetPanelShown(replayPanel, false);
    m_MainManager->KnockedOut();
  }
  if (race->viewingReplay) {
    SetPanelShown(pausePanel, false);
    SetPanelShown(racePanel, false);
    SetPanelShown(raceCompletePanel, false);
    SetPanelShown(knockoutPanel, false);
    SetPanelShown(replayPanel, true);
  }
}

void RaceUI::UpdateRaceStandings() {
  const RankManager* ranking = RankManager::Instance();
  const RaceManager* race = RaceManager::Instance();
  if (raceStandings.empty() || !ranking) return;
  const bool withSpeeds = race && race->_raceType == RaceType::SpeedTrap;
  // Unlike the list on the race panel, this one is not limited to races with several racers. The
  // max with 0 keeps a negative count from turning into a huge size_t.
  const size_t places = std::min(
      {static_cast<size_t>(std::max(ranking->totalRacers, 0)), raceStandings.size(), ranking->racerRanks.size()});
  for (size_t i = 0; i < places; ++i) {
    const RaceStandings& row = raceStandings[i];
    engine::SceneObject* racer = ranking->racerRanks[i].racer.Get();
    if (!racer) continue;
    const Statistics* stats = racer->GetComponent<Statistics>();
    if (stats) SetLabel(row.pos, Number(stats->rank));
    std::string name = racer->name();
    if (withSpeeds && stats) name += " [" + engine::math::FormatDecimal(stats->speedRecord) + " mph]";
    SetLabel(row.name, name);
    // Without Statistics only the name is written; the row's place and time keep what they had.
    if (!stats) continue;
    // Finishing is tested first, so a racer with both flags set shows a time and not "Knocked
    // Out".
    if (stats->finishedRace) {
      SetLabel(row.time, stats->totalRaceTime);
    } else {
      SetLabel(row.time, stats->knockedOut ? "Knocked Out" : "Running...");
    }
  }
}

void RaceUI::UpdateReplayUI() {
  ReplayManager* replay = ReplayManager::Instance();
  if (!replay || !progressBar) return;
  // Progress 150 of 600 fills a quarter of the bar. A maxProgress of 0 gives an empty bar instead
  // of a division by zero.
  float shown =
      replay->maxProgress > 0 ? static_cast<float>(replay->progress) / static_cast<float>(replay->maxProgress) : 0;
  progressBar->fillAmount = engine::math::Saturate(shown);
}

// The strings go in as they are, so an empty one leaves its line with the heading alone.
void RaceUI::SetRewardText(const std::string& currency, const std::string& carUnlock, const std::string& trackUnlock) {
  SetLabel(rewardText, "Race Rewards : \nCurrency - $" + currency + "\nCar Unlock - " + carUnlock +
                           "\nTrack Unlock - " + trackUnlock);
}

// ---- timed messages and fades ------------------------------------------------------

void RaceUI::ShowRaceInfo(std::string info, float time) { StartRoutine(RaceInfo(std::move(info), time)); }

// The label's own text serves as the busy mark, so a message that arrives while another is up is
// dropped, not queued. The string is taken by value so that the coroutine owns a copy and does not
// depend on the caller's.
engine::Coroutine RaceUI::RaceInfo(std::string info, float time) {
  if (!raceInfo || !raceInfo->text.empty()) co_return;  // a message never replaces another
  raceInfo->SetText(info);
  co_await engine::Wait(time);
  // Tested again because the label may have gone during the wait. Emptying it is also what lets
  // the next message in.
  if (raceInfo) raceInfo->SetText("");
}

void RaceUI::SetFadeAlpha(float alpha) {
  if (screenFade) screenFade->color.w = engine::math::Saturate(alpha);
}

// Takes the cover from opaque to clear in about 1 / speed seconds: at speed 0.5 that is 2 seconds.
// The steps follow the frame time, so the fade stands still while frames have no length.
engine::Coroutine RaceUI::ScreenFadeOut(float speed) {
  float alpha = 1;
  SetFadeAlpha(alpha);
  while (alpha > 0) {
    alpha -= engine::Time::Current().frameTime() * speed;
    SetFadeAlpha(alpha);
    // Ends in the same frame in which the cover turns clear, without waiting for one more.
    if (alpha <= 0) break;
    co_await engine::NextFrame();
  }
}

// The counterpart for leaving: the cover goes from clear to opaque, and the end of the fade loads
// menuScene. Starting this therefore always means going to the menu once it completes.
engine::Coroutine RaceUI::ScreenFadeIn(float speed) {
  float alpha = 0;
  SetFadeAlpha(alpha);
  while (alpha < 1) {
    alpha += engine::Time::Current().frameTime() * speed;
    SetFadeAlpha(alpha);
    // The wait also follows the step that reaches full alpha, so the opaque cover gets a frame of
    // its own before the scene is loaded.
    co_await engine::NextFrame();
  }
  engine::SceneManager::LoadScene(menuScene);
}

// ---- actions -----------------------------------------------------------------------

void RaceUI::PauseResume() {
  if (RaceManager* race = RaceManager::Instance()) race->PauseRace();
}

void RaceUI::Restart() {
  RaceManager* race = RaceManager::Instance();
  // The pause button goes through the same PauseResume call, which switches the pause both ways,
  // so it is made only when the race is paused.
  if (race && race->racePaused) PauseResume();
  engine::SceneManager::LoadScene(engine::SceneManager::activeSceneName());
}

void RaceUI::NoVehicleToRace() { StartRoutine(BackToGarageWithoutVehicle()); }

engine::Coroutine RaceUI::BackToGarageWithoutVehicle() {
  co_await engine::NextFrame();  // the HUD clears its labels when it starts
  // The English sentence below stands in when there is no MainManager or its text is empty.
  std::string message = m_MainManager ? m_MainManager->strNoVehicle : "";
  ShowRaceInfo(message.empty() ? "Choose your vehicle in the garage" : message, kNoVehicleMessageSeconds);
  spdlog::info("No vehicle to race: back to the garage in {:g} s", kNoVehicleMessageSeconds);
  // ShowRaceInfo only starts a coroutine of its own and returns at once. This one has to wait just
  // as long, or the scene would change before the message could be read.
  co_await engine::Wait(kNoVehicleMessageSeconds);
  Exit();
}

void RaceUI::Exit() {
  RaceManager* race = RaceManager::Instance();
  // The pause is lifted before the fade starts: with frames of no length ScreenFadeIn would never
  // reach full alpha, and so would never load the menu.
  if (race && race->racePaused) PauseResume();
  if (fadeOnExit && screenFade) {
    // Twice the speed makes the way out half as long as the opening fade: with a fadeSpeed of 0.5,
    // 1 second against 2.
    StartRoutine(ScreenFadeIn(2 * fadeSpeed));
  } else {
    engine::SceneManager::LoadScene(menuScene);
  }
}

}  // namespace moltarra
