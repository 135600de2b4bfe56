/*
 * Drives the player's vehicle through its input devices and checks what arrives on the bike. Keys
 * and controller events go into the shared engine Input as SDL events, while on-screen presses are
 * delivered straight to a RaceButton. After some frames the tests read motorInput, brakeInput,
 * steerInput and usingNitro from the bike. Tests that need the HUD build it before the bike. Later
 * tests put the player back at the last passed node and hand the vehicle to the computer and back.
 */
#include <gtest/gtest.h>

#include <SDL_events.h>

#include "VehicleFixture.h"
#include "platform/core/Node.h"
#include "platform/input/Input.h"
#include "platform/store/Store.h"
#include "platform/ui/Button.h"
#include "race/RaceManager.h"
#include "track/Statistics.h"
#include "vehicles/MobileControlManager.h"
#include "vehicles/PlayerControl.h"
#include "vehicles/RaceButton.h"

namespace {

using moltarra::MobileControlManager;
using moltarra::PlayerControl;
using moltarra::RaceButton;

class PlayerControlTest : public testing_support::VehicleTest {
 protected:
  // Nothing here passes the button to the control, so the object's name is what tells the buttons
  // apart.
  RaceButton* MakeButton(const char* name, engine::Node* parent = nullptr) {
    engine::SceneObject* object = engine::CreateObject(name, parent);
    return object->AddComponent<RaceButton>();
  }
  // The HUD's two panels with the race buttons, and the manager that picks one.
  void MakeHud() {
    engine::SceneObject* manager = engine::CreateObject("Mobile Controls");
    // The object stays inactive until both panel fields are set, so the manager does not start up
    // with null panels. Switching it on at the end lets it pick a panel.
    manager->SetActive(false);
    touchPanel = engine::CreateObject("Touch Panel");
    tiltPanel = engine::CreateObject("Tilt Panel");
    auto* controls = manager->AddComponent<MobileControlManager>();
    controls->touchPanel = touchPanel;
    controls->tiltPanel = tiltPanel;
    manager->SetActive(true);
    accelerate = MakeButton("Accelerate_UI");
    brake = MakeButton("Brake_UI");
    // The turn buttons hang under the touch panel and so go inactive with it when tilt is chosen.
    // The other three buttons are parentless and stay available in both modes.
    left = MakeButton("TurnLeft", &touchPanel->node());
    right = MakeButton("TurnRight", &touchPanel->node());
    nitro = MakeButton("Nitro_UI");
  }
  // Also fills the control field, so a test must call this before it uses control. DrivingBike has
  // already run one frame by the time it returns.
  moltarra::Motorbike_Controller& PlayerBike() {
    auto& bike = DrivingBike();
    control = bike.GetComponent<PlayerControl>();
    return bike;
  }
  void Key(engine::Key key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(engine::ScancodeFromKey(key));
    engine::Input::Current().HandleEvent(event);
  }
  void PadAxis(SDL_GameControllerAxis axis, float value) {
    SDL_Event event{};
    event.type = SDL_CONTROLLERAXISMOTION;
    // The same id is used in PadButton, so sticks, triggers and buttons count as one controller.
    event.caxis.which = 7;
    event.caxis.axis = static_cast<uint8_t>(axis);
    // Scales -1 to 1 to SDL's 16-bit axis range: -0.6 becomes -19660.
    event.caxis.value = static_cast<int16_t>(value * 32767);
    engine::Input::Current().HandleEvent(event);
  }
  void PadButton(engine::Key button, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    event.cbutton.which = 7;
    event.cbutton.button = static_cast<uint8_t>(engine::ControllerButtonFromKey(button));
    engine::Input::Current().HandleEvent(event);
  }
  // Calls the handlers directly, so no screen position or hit test is involved. The button stays
  // held until a second call with down set to false.
  void Pointer(RaceButton* button, bool down) {
    if (down) {
      button->OnPointerDown({});
    } else {
      button->OnPointerUp({});
    }
  }

  engine::SceneObject* touchPanel = nullptr;
  engine::SceneObject* tiltPanel = nullptr;
  RaceButton *accelerate = nullptr, *brake = nullptr, *left = nullptr, *right = nullptr, *nitro = nullptr;
  PlayerControl* control = nullptr;
};

TEST_F(PlayerControlTest, AHeldButtonRampsUpInTwoThirdsOfASecondAndBackDownAsFast) {
  RaceButton* button = MakeButton("Accelerate_UI");
  Pointer(button, true);
  Frames(20);  // 1/3 s
  EXPECT_NEAR(button->inputValue, 0.5f, 1e-3f);
  // At 0.5 per 20 frames the ramp is full after 40, and these bring the total to 60. An unclamped
  // value would read 1.5.
  Frames(40);
  EXPECT_FLOAT_EQ(button->inputValue, 1);
  Pointer(button, false);
  Frames(20);
  EXPECT_NEAR(button->inputValue, 0.5f, 1e-3f);
  Frames(20);
  EXPECT_NEAR(button->inputValue, 0, 1e-3f);
  // Repeated subtraction may leave a tiny rest after 40 falling frames, hence the tolerance above.
  // Five more frames must bring the value to exactly 0.
  Frames(5);
  EXPECT_EQ(button->inputValue, 0);
}

TEST_F(PlayerControlTest, FirstStartStoresTouchAndTheTurnButtonsSteer) {
  MakeHud();
  // No frame has run yet, so the manager must store its default while its object is being switched
  // on.
  EXPECT_EQ(store().GetString("MobileControlType"), "Touch");
  auto& bike = PlayerBike();
  EXPECT_TRUE(touchPanel->activeOwn());
  EXPECT_FALSE(tiltPanel->activeOwn());
  EXPECT_EQ(control->steerType, PlayerControl::SteerType::TouchSteer);
  Pointer(accelerate, true);
  Pointer(right, true);
  Frames(20);
  // One frame of ramp is 0.025, so the tolerance covers a little more than one frame.
  EXPECT_NEAR(bike.motorInput, 0.5f, 0.03f);
  EXPECT_GT(bike.steerInput, 0.4f);
  // Both held: the left one wins; letting it go hands over to the right at once.
  Pointer(left, true);
  // By now the right button is at about 0.75 and the left at about 0.25. Adding the two would
  // still steer right, so a negative value shows that the left one replaces it.
  Frames(10);
  EXPECT_LT(bike.steerInput, 0);
  Pointer(left, false);
  // The released left button is still ramping down from 0.25 here, so the choice must follow the
  // pressed state and not the remaining value.
  Frames(1);
  EXPECT_NEAR(bike.steerInput, right->inputValue, 1e-5f);
  // Nitro is the button's pressed state, not its ramp.
  Pointer(nitro, true);
  Frames(1);
  EXPECT_TRUE(bike.usingNitro);
}

TEST_F(PlayerControlTest, TiltSteersDirectlyAndUnclampedWithoutLookingUpTheTurnButtons) {
  // Stored before MakeHud, because the manager reads the choice when its object is switched on.
  store().SetString("MobileControlType", "Tilt");
  MakeHud();
  auto& bike = PlayerBike();
  EXPECT_FALSE(touchPanel->activeOwn());
  EXPECT_TRUE(tiltPanel->activeOwn());
  EXPECT_FALSE(control->rightTurn);
  EXPECT_FALSE(control->leftTurn);
  // The first tilt number must reach steerInput unchanged. It lies above 1, the most a button
  // gives, so a clamp would show.
  engine::Input::Current().LoadScriptText("0 tilt 1.6 0 -0.5");
  Frames(2);
  EXPECT_FLOAT_EQ(bike.steerInput, 1.6f);
}

TEST_F(PlayerControlTest, WithoutButtonsInTheSceneMobileInputSendsNothing) {
  auto& bike = PlayerBike();
  control->inputType = PlayerControl::InputTypes::Mobile;
  // A value that neither a released nor a full control would give, so a write by the control would
  // be noticed.
  bike.motorInput = 0.25f;
  Frames(5);
  EXPECT_FLOAT_EQ(bike.motorInput, 0.25f);
}

TEST_F(PlayerControlTest, KeyboardDownArrowBrakesAndReverses) {
  auto& bike = PlayerBike();
  control->inputType = PlayerControl::InputTypes::Desktop;
  Key(engine::Key::DownArrow, true);
  Frames(30);
  EXPECT_EQ(bike.motorInput, 0);
  EXPECT_FLOAT_EQ(bike.brakeInput, 1);
  // Holding the brake first stops the bike, then turns into reverse, so the speed along its
  // forward direction becomes negative.
  StepSeconds(2);
  EXPECT_TRUE(bike.reversing);
  EXPECT_LT(testing_support::ForwardSpeed(bike.object()), -0.5f);
  Key(engine::Key::DownArrow, false);
  Key(engine::Key::LeftShift, true);
  Key(engine::Key::LeftArrow, true);
  Frames(30);
  EXPECT_TRUE(bike.usingNitro);
  EXPECT_FLOAT_EQ(bike.steerInput, -1);
}

TEST_F(PlayerControlTest, AGameControllerSteersWithTheStickAndDrivesWithTheTriggers) {
  auto& bike = PlayerBike();
  PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
  PadAxis(SDL_CONTROLLER_AXIS_LEFTX, -0.6f);
  Frames(2);
  // No input type was set by hand: the controller's events alone must switch the control over to
  // keys.
  EXPECT_TRUE(control->usingKeys());
  EXPECT_NEAR(bike.motorInput, 1, 1e-3f);
  EXPECT_LT(bike.steerInput, -0.4f);  // the stick's value past its dead zone
  EXPECT_FLOAT_EQ(bike.steerInput, engine::Input::Current().Axis("Horizontal"));
  // An axis keeps its last reported value, so the right trigger is let go explicitly before the
  // left one is pulled.
  PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
  PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1);
  PadButton(engine::Key::GamepadA, true);
  Frames(2);
  EXPECT_EQ(bike.motorInput, 0);
  EXPECT_NEAR(bike.brakeInput, 1, 1e-3f);
  EXPECT_TRUE(bike.usingNitro);
}

TEST_F(PlayerControlTest, TheControlLastTouchedDrives) {
  MakeHud();
  auto& bike = PlayerBike();
  Key(engine::Key::UpArrow, true);
  Frames(30);
  EXPECT_TRUE(control->usingKeys());
  EXPECT_FLOAT_EQ(bike.motorInput, 1);
  Key(engine::Key::UpArrow, false);
  // From here the throttle comes from the untouched accelerate button, which gives 0, and 20
  // frames of ramp put the brake at 0.5.
  Pointer(brake, true);
  Frames(20);
  EXPECT_FALSE(control->usingKeys());
  EXPECT_EQ(bike.motorInput, 0);
  EXPECT_NEAR(bike.brakeInput, 0.5f, 0.03f);
}

class PlayerRespawnTest : public PlayerControlTest {
 protected:
  void SetUp() override {
    PlayerControlTest::SetUp();
    engine::CreateObject("Race_Manager")->AddComponent<moltarra::RaceManager>();
    node = engine::CreateObject("Node 3");
    // Far from the spawn point near the origin, so the position alone tells whether a respawn
    // happened.
    node->node().SetPosition({40, 0, 60});
    PlayerBike();
    control->inputType = PlayerControl::InputTypes::Desktop;
    // Set by hand in place of riding past the node, as the respawn takes its target from here.
    control->GetComponent<moltarra::Statistics>()->lastPassedNode = node;
  }
  glm::vec3 position() { return control->node().position(); }
  engine::SceneObject* node = nullptr;
};

TEST_F(PlayerRespawnTest, ReturnBeforeTheStartDoesNothing) {
  Key(engine::Key::Return, true);
  Frames(3);
  // A metre of slack leaves room for the bike to settle on its suspension.
  EXPECT_LT(glm::length(position() - glm::vec3(0, 0, 0)), 1);
}

TEST_F(PlayerRespawnTest, ReturnDuringTheRacePutsThePlayerAtTheLastNode) {
  moltarra::RaceManager::Instance()->raceStarted = true;
  Key(engine::Key::Return, true);
  Frames(2);
  Key(engine::Key::Return, false);
  EXPECT_NEAR(position().x, 40, 0.5f);
  EXPECT_NEAR(position().z, 60, 0.5f);
}

TEST_F(PlayerRespawnTest, TheRespawnButtonRespawnsDuringTheRace) {
  engine::SceneObject* button = engine::CreateObject("Respawn_UI");
  auto* widget = button->AddComponent<engine::ui::Button>();
  // The button was created after the bike, so the control has to search the scene again to find
  // it.
  control->FindUI();
  widget->Press();
  EXPECT_LT(position().x, 1);  // not started yet
  moltarra::RaceManager::Instance()->raceStarted = true;
  widget->Press();
  Frames(1);
  EXPECT_NEAR(position().x, 40, 0.5f);
}

}  // namespace

namespace {

class HandOverTest : public testing_support::VehicleTest {};

TEST_F(HandOverTest, TheComputerTakesOverAndGivesBackThePlayersVehicle) {
  auto& bike = DrivingBike();
  auto* control = bike.GetComponent<PlayerControl>();
  auto* stats = bike.GetComponent<moltarra::Statistics>();
  control->inputType = PlayerControl::InputTypes::Desktop;
  stats->AIMode();
  EXPECT_FALSE(control->enabled());
  // A leftover value that the disabled control must leave alone. Once the player has the vehicle
  // back, the control overwrites it with 0, as no key is held.
  bike.motorInput = 0.3f;
  Frames(3);
  EXPECT_FLOAT_EQ(bike.motorInput, 0.3f);  // the keys no longer write
  stats->PlayerMode();
  EXPECT_TRUE(control->enabled());
  Frames(2);
  EXPECT_EQ(bike.motorInput, 0);
}

TEST_F(HandOverTest, PlayerModeGivesAVehicleWithoutPlayerInputOne) {
  auto& rival = Bike("Opponents/Rival");
  // Without this check the last line would also pass for a rival that had the component from the
  // start.
  ASSERT_EQ(rival.GetComponent<PlayerControl>(), nullptr);
  rival.GetComponent<moltarra::Statistics>()->PlayerMode();
  EXPECT_NE(rival.GetComponent<PlayerControl>(), nullptr);
}

}  // namespace
