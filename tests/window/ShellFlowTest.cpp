// The title, the race and the results played as a person would: the game itself under the
// window server with a script of clicks, and screenshots checked by their pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "WindowFixture.h"
#include "platform/app/AppOptions.h"
#include "platform/render/Image.h"
#include "platform/render/Texture.h"
#include "platform/resources/SceneManager.h"
#include "platform/services/GameService.h"
#include "platform/services/ShareSheet.h"
#include "platform/store/Store.h"
#include "platform/ui/Label2D.h"
#include "platform/ui/UiSystem.h"
#include "race/RaceManager.h"
#include "shell/MainManager.h"
#include "support/EngineFixture.h"

namespace moltarra::testing {
namespace {

// Screen points of the title's buttons at 1280x720 (the scene's layout).
constexpr glm::ivec2 kStart{640, 622};
constexpr glm::ivec2 kNext{970, 400};
constexpr glm::ivec2 kSettings{1202, 68};
// Only reachable once the settings are open, so a script clicks kSettings first and leaves time
// before this point: the music test uses 1.0 s and 2.0 s.
constexpr glm::ivec2 kMusicSwitch{790, 340};
constexpr glm::ivec2 kTitle{640, 138};
constexpr glm::ivec2 kMessages{78, 190};
constexpr glm::ivec2 kHelp{78, 434};

// A DISPLAY that is set but empty counts as no display, the same as one that is unset.
bool HaveDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// One run of the game in a window: the script's clicks, a screenshot, and the log.
class GameRun {
 public:
  // Keeps the directory's path, not the directory, so the TempDir must outlive the run. Runs given
  // the same TempDir share its files, which lets a second run start from what the first one saved.
  explicit GameRun(const testing_support::TempDir& data) : data_(data.path()) {}

  // Adds one line to the script: Click(1.0, {640, 622}) gives "1 click 640 622". Lines stay in
  // call order and reach the disk in Play, so every click must be added before Play is called.
  GameRun& Click(double at, glm::ivec2 point) {
    script_ << at << " click " << point.x << " " << point.y << "\n";
    return *this;
  }
  // The text goes into the shell command as it stands, so an argument with spaces or shell
  // characters must bring its own quotes.
  GameRun& Args(const std::string& more) {
    args_ += " " + more;
    return *this;
  }
  // Starts as a player does, at the splash, instead of straight at the title.
  GameRun& FromTheSplash() {
    // Drops the default " --scene Game" from the command line, which leaves the game to open its
    // own first scene.
    scene_.clear();
    return *this;
  }
  // Runs with a screenshot at `shotAt` seconds of game time; false when it failed. The run
  // stops on real time, which gets ahead of game time when frames are slow (a busy
  // machine), hence the margin.
  bool Play(double shotAt, double seconds) {
    // Play(1.0, 1.2) therefore runs with --at 1 --seconds 6.2.
    seconds += 5;
    const auto script = data_ / "script.txt";
    // The stream is a temporary that closes at the end of this statement, so the whole script is
    // on disk before the game starts to read it.
    std::ofstream(script) << script_.str();
    shot_ = data_ / "shot.png";
    // Runs in one directory use the same picture name. Without this, a run that ends normally but
    // takes no screenshot would be judged by the previous run's picture.
    std::filesystem::remove(shot_);
    std::ostringstream command;
    // Paths streamed as std::filesystem::path come out in double quotes, so a directory with
    // spaces stays one argument to the shell. The 2>&1 has to follow the redirect to out.txt, or
    // error output would not land in that file.
    command << MOLTARRA_TEST_BINARY << " --data-dir " << data_ << " --script " << script << " --screenshot " << shot_
            << " --at " << shotAt << " --seconds " << seconds << scene_ << args_ << " > " << (data_ / "out.txt")
            << " 2>&1";
    // Blocks until the game has exited, so the screenshot and the log are complete when they are
    // read below.
    const int status = std::system(command.str().c_str());
    if (status != 0) return false;
    std::string error;
    return engine::Image::Load(shot_, image_, error);
  }
  const engine::Image& image() const { return image_; }
  // Reads the file afresh on each call. A log that cannot be opened gives an empty string, so
  // Logged is then false for any text.
  std::string log() const {
    std::ifstream in(data_ / "moltarra.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Matches a case-sensitive piece of text anywhere in the log, not a whole line: "MusicOff" does
  // not match "MUSIC OFF".
  bool Logged(const std::string& line) const { return log().find(line) != std::string::npos; }
  // What the run printed, for failure messages.
  std::string output() const {
    std::ifstream in(data_ / "out.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path data_;
  std::ostringstream script_;
  std::string scene_ = " --scene Game";
  std::string args_;
  std::filesystem::path shot_;
  engine::Image image_;
};

// Averages a square of 2 * radius + 1 pixels a side, 13 x 13 = 169 for the default radius, into a
// colour of 0..1. The centre is not clamped, so keep it at least `radius` pixels inside the image.
glm::vec3 Mean(const engine::Image& image, glm::ivec2 centre, int radius = 6) {
  glm::vec3 sum(0.0f);
  int count = 0;
  for (int y = centre.y - radius; y <= centre.y + radius; ++y) {
    for (int x = centre.x - radius; x <= centre.x + radius; ++x) {
      sum += glm::vec3(glm::vec4(image.At(x, y))) / 255.0f;
      ++count;
    }
  }
  return sum / static_cast<float>(count);
}

// Wants a bright green that leads both other channels by 0.15: (0.3, 0.6, 0.2) passes, while a
// grey or white of equal channels fails however bright it is.
bool Greenish(glm::vec3 c) { return c.y > 0.45f && c.y > c.x + 0.15f && c.y > c.z + 0.15f; }

// How far a screenshot's patch is from a sprite of the shell atlas drawn there 1:1 (mean
// difference over the sprite's opaque pixels, 0..1).
float DistanceToSprite(const engine::Image& shot, const std::string& sprite, glm::ivec2 centre,
                       const std::string& atlasName) {
  const std::string base = std::string(MOLTARRA_DEFAULT_ASSET_DIR) + "/sprites/" + atlasName;
  std::ifstream in(base + ".json");
  // Throws when the atlas description is missing or malformed, so the test fails with an exception
  // instead of returning a distance.
  auto atlas = nlohmann::json::parse(in);
  engine::Image sheet;
  std::string error;
  // 1 is the largest distance there is, so a sheet that cannot be loaded counts as no match. The
  // same value stands for a sprite with no opaque samples and for a name the atlas does not have.
  if (!engine::Image::Load(base + ".png", sheet, error)) return 1;
  for (const auto& entry : atlas["sprites"]) {
    if (entry["name"] != sprite) continue;
    const int x0 = entry["x"], y0 = entry["y"], w = entry["w"], h = entry["h"];
    double sum = 0;
    int count = 0;
    // Every second pixel in both directions is enough for a mean and costs a quarter of the reads.
    for (int y = 0; y < h; y += 2) {
      for (int x = 0; x < w; x += 2) {
        glm::u8vec4 want = sheet.At(x0 + x, y0 + y);
        // A partly see-through pixel is blended with whatever lies behind it on screen, so its
        // colour there cannot be compared with the sheet's.
        if (want.w < 255) continue;
        // Lines the sprite's top left corner up with the screen: a 100 x 40 sprite centred on
        // (640, 622) starts at (590, 602). The patch must lie wholly within the screenshot.
        glm::u8vec4 got = shot.At(centre.x - w / 2 + x, centre.y - h / 2 + y);
        // Only red, green and blue are compared. Each adds 0..1 and counts as one sample, so the
        // mean stays within 0..1: a sprite off by 51 in every channel scores 0.2.
        for (int k = 0; k < 3; ++k) sum += std::abs(int(want[k]) - int(got[k])) / 255.0;
        count += 3;
      }
    }
    return count ? static_cast<float>(sum / count) : 1.0f;
  }
  return 1;
}

// The same for a sprite of the shell's atlas or of the popups' atlas.
float DistanceToSprite(const engine::Image& shot, const std::string& sprite, glm::ivec2 centre) {
  // The atlas that lacks the name answers 1, so the smaller result comes from the one that has it.
  return std::min(DistanceToSprite(shot, sprite, centre, "shell"), DistanceToSprite(shot, sprite, centre, "popups"));
}

// Each test plays the game as a separate process and judges it by its log and screenshot.
// GoogleTest builds a new fixture for each test, so saved settings carry over between the runs of
// one test but not from one test to the next.
class ShellWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
  }
  testing_support::TempDir data;
};

TEST_F(ShellWindowTest, TheTitleAppearsAndStartHidesItBehindTheRace) {
  GameRun title(data);
  ASSERT_TRUE(title.Play(1.0, 1.2)) << title.output();
  EXPECT_LT(DistanceToSprite(title.image(), "menu_English", kTitle), 0.1f);
  EXPECT_TRUE(Greenish(Mean(title.image(), kStart + glm::ivec2(-120, 0)))) << "the start button";
  EXPECT_LT(DistanceToSprite(title.image(), "start_English", kStart), 0.08f);

  GameRun race(data);
  // The shot comes two seconds after the click, which gives the title time to go.
  ASSERT_TRUE(race.Click(1.0, kStart).Play(3.0, 3.2)) << race.output();
  EXPECT_TRUE(race.Logged("Start Click"));
  // The same patch, around x = 640 - 120 = 520, had to be green on the title above, so this shows
  // a change and not just a badly placed point.
  EXPECT_FALSE(Greenish(Mean(race.image(), kStart + glm::ivec2(-120, 0)))) << "the start button is gone";
  EXPECT_GT(DistanceToSprite(race.image(), "menu_English", kTitle), 0.15f) << "the logo is gone";
}

TEST_F(ShellWindowTest, NextChangesTheRiderAndBikeLook) {
  // Checked before any run: without these textures the click could not change the picture the way
  // the test expects.
  if (!engine::Texture::TryLoad("vexl-t2") || !engine::Texture::TryLoad("biker_t02")) {
    GTEST_SKIP() << "the looks' textures are not in the assets";
  }
  // Both runs take their picture at 1.5 s of game time, so the click on Next is the only
  // difference between their scripts.
  GameRun first(data);
  ASSERT_TRUE(first.Play(1.5, 1.6)) << first.output();
  GameRun next(data);
  ASSERT_TRUE(next.Click(1.0, kNext).Play(1.5, 1.6)) << next.output();
  EXPECT_TRUE(next.Logged("Next"));
  double change = 0;
  // Sums the colour change over four patches of 17 x 17 pixels. The limit of 0.1 is for the sum,
  // so an average change of just over 0.025 per patch is enough.
  for (glm::ivec2 at : {glm::ivec2{620, 330}, glm::ivec2{600, 380}, glm::ivec2{640, 250}, glm::ivec2{580, 300}}) {
    change += glm::length(Mean(first.image(), at, 8) - Mean(next.image(), at, 8));
  }
  EXPECT_GT(change, 0.1) << "the showroom bike looks the same";
}

TEST_F(ShellWindowTest, JapaneseAndTurkishShowTheirArtwork) {
  for (const char* language : {"Japanese", "Turkish"}) {
    SCOPED_TRACE(language);
    GameRun run(data);
    ASSERT_TRUE(run.Args(std::string("--language ") + language).Play(1.0, 1.2)) << run.output();
    const std::string start = std::string("start_") + language;
    EXPECT_LT(DistanceToSprite(run.image(), start, kStart), 0.08f);
    // A low distance alone might also fit similar English artwork, so the English sprite must be
    // clearly worse: if the right one scores 0.05, the English one has to score above 0.08.
    EXPECT_GT(DistanceToSprite(run.image(), "start_English", kStart),
              DistanceToSprite(run.image(), start, kStart) + 0.03f);
    EXPECT_LT(DistanceToSprite(run.image(), std::string("menu_") + language, kTitle), 0.1f);
  }
}

TEST_F(ShellWindowTest, TheMusicSwitchStaysOffAcrossARestart) {
  // The knob sits 38 pixels to either side of the switch's centre: around (828, 342) when on,
  // (752, 342) when off.
  const glm::ivec2 knobOn = kMusicSwitch + glm::ivec2(38, 2);
  const glm::ivec2 knobOff = kMusicSwitch + glm::ivec2(-38, 2);
  GameRun first(data);
  ASSERT_TRUE(first.Click(1.0, kSettings).Click(2.0, kMusicSwitch).Play(2.5, 2.6)) << first.output();
  EXPECT_TRUE(first.Logged("MusicOff"));
  EXPECT_LT(DistanceToSprite(first.image(), "toggle_off_en", knobOff), 0.12f);

  // Uses the same data directory as the first run and opens the settings without touching the
  // switch, so an "off" seen here can only come from what was saved.
  GameRun again(data);
  ASSERT_TRUE(again.Click(1.0, kSettings).Play(1.5, 1.6)) << again.output();
  EXPECT_TRUE(again.Logged("MUSIC OFF"));
  EXPECT_LT(DistanceToSprite(again.image(), "toggle_off_en", knobOff), 0.12f);
  EXPECT_GT(DistanceToSprite(again.image(), "toggle_on_en", knobOn), 0.12f);
}

TEST_F(ShellWindowTest, APlayerStartsAtTheSplashAndReachesTheTitle) {
  GameRun splash(data);
  ASSERT_TRUE(splash.FromTheSplash().Play(1.5, 1.6)) << splash.output();
  EXPECT_LT(DistanceToSprite(splash.image(), "splash_emblem", {640, 310}), 0.1f) << "the emblem, faded in";
  int gold = 0;  // the caption's letters under the emblem
  // Samples 25 rows of 190 points, 4750 in all, and each gold one adds 1. More than 300 means at
  // least about one sample in sixteen.
  for (int y = 525; y < 575; y += 2) {
    for (int x = 450; x < 830; x += 2) {
      const glm::u8vec4 c = splash.image().At(x, y);
      gold += c.x > 200 && c.y > 150 && c.z < 120;
    }
  }
  EXPECT_GT(gold, 300) << "the gold caption under the emblem";

  GameRun title(data);
  ASSERT_TRUE(title.FromTheSplash().Play(5.0, 5.1)) << title.output();
  EXPECT_TRUE(title.Logged("Title ready"));
  EXPECT_LT(DistanceToSprite(title.image(), "menu_English", kTitle), 0.1f);
}

TEST_F(ShellWindowTest, TheMessagesPanelOpensOverTheTitleAndReadingAMessageCountsDown) {
  GameRun open(data);
  ASSERT_TRUE(open.Click(1.0, kMessages).Play(2.2, 2.3)) << open.output();
  EXPECT_LT(DistanceToSprite(open.image(), "icon_messages_big", {640, 180}), 0.1f) << "the panel's header";
  EXPECT_LT(DistanceToSprite(open.image(), "count_02@sprite", {725, 180}), 0.1f);
  EXPECT_GT(DistanceToSprite(open.image(), "menu_English", kTitle), 0.15f) << "the veil and panel cover the logo";

  // The first run opened the panel without clicking a message, so the count of two is still there
  // for this run to bring down to one.
  GameRun read(data);
  ASSERT_TRUE(read.Click(1.0, kMessages).Click(2.0, {640, 315}).Play(2.5, 2.6)) << read.output();
  EXPECT_LT(DistanceToSprite(read.image(), "count_01@sprite", {725, 180}), 0.1f);
  EXPECT_LT(DistanceToSprite(read.image(), "row_dim", {640, 315}), 0.2f) << "the read message is dimmed";
}

TEST_F(ShellWindowTest, TheHelpPopupSpringsOpenAndItsCloseButtonShutsIt) {
  GameRun open(data);
  ASSERT_TRUE(open.Click(1.0, kHelp).Play(1.6, 1.7)) << open.output();
  EXPECT_LT(DistanceToSprite(open.image(), "help_panel", {640, 360}), 0.12f);

  // The close button is clicked at 1.6 s, the very moment at which the first run's picture showed
  // the popup open.
  GameRun shut(data);
  ASSERT_TRUE(shut.Click(1.0, kHelp).Click(1.6, {955, 145}).Play(2.2, 2.3)) << shut.output();
  EXPECT_LT(DistanceToSprite(shut.image(), "menu_English", kTitle), 0.1f) << "the title again";
}

// The end of a race in the game's own scene, drawn in a window: the race core declares the
// finish or the knockout as the racer's statistics would, and the screen shows the result.
class ResultWindowTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // A skip in the base SetUp only returns from that function, so this one has to stop by itself
    // before it uses the window or the engine.
    if (IsSkipped()) return;
    store_ = std::make_unique<engine::Store>(data_.path() / "settings.db");
    // Must come before the scene loads, so that the game reads and writes its settings in this
    // test's own file from the start.
    engine::Store::SetCurrent(store_.get());
    renderer().SetWindow(nullptr);
    renderer().SetWindow(window_.get());
    engine::SceneManager::LoadScene("Game");
    Tick(3);
    ASSERT_TRUE(Click("btn_start"));
    Tick(10);
    shell = MainManager::Instance();
    race = RaceManager::Instance();
    ASSERT_TRUE(shell->bRunning);
  }
  void TearDown() override {
    // The base teardown runs while the store is still current and alive. The pointer is cleared
    // afterwards, before store_ is destroyed along with the fixture.
    WindowFixture::TearDown();
    engine::Store::SetCurrent(nullptr);
  }
  // A press and release on an object's widget, through the window's pointer path.
  static bool Click(const char* name) {
    // A missing object gives false instead of a crash, so callers wrap this in ASSERT_TRUE.
    engine::SceneObject* object = engine::Find(name);
    return object && engine::ui::UiSystem::Current().ClickObject(*object);
  }
  // An empty reference or an object without a label gives "", so a comparison fails with a
  // readable message instead of a null access.
  static std::string Text(const engine::Ref<engine::SceneObject>& object) {
    auto* label = object ? object->GetComponent<engine::ui::Label2D>() : nullptr;
    return label ? label->text : "";
  }
  // Declared before store_ because members are destroyed in reverse order: the store goes first,
  // then the directory that holds its file.
  testing_support::TempDir data_;
  std::unique_ptr<engine::Store> store_;
  MainManager* shell = nullptr;
  RaceManager* race = nullptr;
};

TEST_F(ResultWindowTest, PauseStopsTheRaceAndResumeGoesOn) {
  Tick(5);
  ASSERT_TRUE(Click("pause"));
  Tick(10);
  EXPECT_EQ(engine_->time().timeScale(), 0.0f);
  EXPECT_TRUE(race->racePaused);
  // Taken once the time scale is 0. From then on a frame adds nothing to game time, which is why
  // the check below can ask for exact equality.
  const double frozen = engine_->time().time();
  Tick(10);
  EXPECT_EQ(engine_->time().time(), frozen) << "game time stands still";
  engine::Image paused = Grab();
  // The play button's green over the dark veil, left of the centre.
  EXPECT_GT(MeanColour(paused, {kWidth / 2 - 55, kHeight / 2}, 2).y, 0.5f);
  EXPECT_FALSE(shell->m_Canvas->activeOwn());

  ASSERT_TRUE(Click("btn_play"));
  Tick(10);
  EXPECT_EQ(engine_->time().timeScale(), 1.0f);
  EXPECT_GT(engine_->time().time(), frozen);
  EXPECT_FALSE(race->racePaused);
  EXPECT_TRUE(shell->m_Canvas->activeOwn());
  EXPECT_FALSE(shell->btnPlay->activeOwn());
}

TEST_F(ResultWindowTest, RestartFromThePauseReturnsToTheTitle) {
  ASSERT_TRUE(Click("pause"));
  Tick(2);
  ASSERT_TRUE(Click("btn_replay"));
  Tick(5);
  EXPECT_FALSE(shell->bRunning);
  EXPECT_NE(engine::Find("btn_start"), nullptr);
  EXPECT_NE(engine::Find("title"), nullptr);
  EXPECT_EQ(engine::Find("Canvas"), nullptr) << "the HUD hides on the title";
  // The restart came out of a pause, where the time scale was 0. Starting again shows that the new
  // race runs at full speed.
  ASSERT_TRUE(Click("btn_start"));
  Tick(2);
  EXPECT_TRUE(shell->bRunning);
  EXPECT_EQ(engine_->time().timeScale(), 1.0f);
}

TEST_F(ResultWindowTest, AFinishedRaceShowsYouWinWithTheTimeAndANewBest) {
  // Set before EndRace, since the card, the stored best and the leaderboard are all checked
  // against this time.
  shell->totalTimeCounter = 83.456f;
  race->EndRace(1);
  Tick(40);
  EXPECT_TRUE(shell->m_Endpopup->activeOwn());
  EXPECT_EQ(Text(shell->m_HighscoreObject), "YOU WIN!");
  // 83.456 s is 1 minute, 23 seconds and 45 hundredths; the remaining 6 thousandths are cut off,
  // not rounded up to 46.
  EXPECT_EQ(shell->lblEndScore->text, "01:23:45");
  EXPECT_EQ(shell->lblEndScore->fontSize >= 20, true);
  EXPECT_FLOAT_EQ(engine::Store::Current()->GetFloat("BESTTIME"), 83.456f);
  auto board = engine::services::GameService::Current().Leaderboard("Leaderboard");
  ASSERT_FALSE(board.empty());
  // The score is in thousandths of a second but keeps only the hundredths shown on the card: 83.45
  // s gives 83450, while the store keeps the full 83.456.
  EXPECT_EQ(board[0].score, 83450);
  engine::Image frame = Grab();
  // The popup's navy card fills the middle of the screen, with its gold rim above the headline.
  glm::vec3 card = MeanColour(frame, {kWidth / 2 + 250 / 2, kHeight / 2 + 40 / 2}, 2);
  // Navy is recognised by being dark overall with more blue than red.
  EXPECT_LT(Brightness(card), 0.35f);
  EXPECT_GT(card.z, card.x);
}

TEST_F(ResultWindowTest, SharingAResultKeepsAPictureOfTheCardAndTheSentenceAndCopiesTheSentence) {
  engine::AppOptions::Current().dataDir = data_.path();
  engine::Store::Current()->SetInt("REVIEW", 1);  // asked in an earlier race: no review card over the result
  shell->totalTimeCounter = 83.456f;
  race->EndRace(1);
  Tick(40);
  shell->totalTimeCounter = 83.456f;  // the player's statistics hold the race time; this race was declared
  ASSERT_TRUE(Click("03_play"));
  Tick(3);
  // The options are shared by the whole process, so later tests must not be left with this test's
  // temporary directory.
  engine::AppOptions::Current().dataDir.clear();
  const auto& shared = engine::services::ShareSheet::Current().lastShared();
  const std::string sentence =
      "I completed race in 01:23:45 at Moltarra! " + engine::services::GameService::Current().config().storeAddress;
  std::ifstream text(shared.text);
  std::string written;
  std::getline(text, written);
  EXPECT_EQ(written, sentence);
  // SDL hands over a string that the caller must release with SDL_free. The null check matters
  // because building a std::string from a null pointer is undefined.
  char* clipboard = SDL_GetClipboardText();
  EXPECT_EQ(std::string(clipboard ? clipboard : ""), sentence) << "on the desktop's own clipboard";
  SDL_free(clipboard);
  engine::Image picture;
  std::string error;
  ASSERT_TRUE(engine::Image::Load(shared.picture, picture, error)) << error;
  EXPECT_EQ(picture.width, kWidth);
  glm::vec3 card = MeanColour(picture, {kWidth / 2 + 250 / 2, kHeight / 2 + 40 / 2}, 2);
  EXPECT_LT(Brightness(card), 0.35f) << "the picture shows the result card";
  EXPECT_GT(card.z, card.x);
  EXPECT_TRUE(shell->m_Endpopup->activeOwn()) << "the card stays";
  Grab();
}

TEST_F(ResultWindowTest, AKnockoutShowsKnockedOutAndTryAgain) {
  engine::SceneObject* player = engine::FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  race->KnockoutRacer(*player);
  Tick(40);
  EXPECT_TRUE(shell->m_Endpopup->activeOwn());
  EXPECT_EQ(Text(shell->m_HighscoreObject), "KNOCKED OUT!");
  // Text takes an engine::Ref, so the plain pointer from Find is wrapped first; if the label is
  // not found, the result is "" and the check fails.
  EXPECT_EQ(Text(engine::Ref<engine::SceneObject>(engine::Find("Label - Score Text"))), "Try Again!");
  EXPECT_TRUE(shell->m_Sign->activeOwn());
  engine::Image frame = Grab();
  // The point lies 50 / 2 + 25 = 50 pixels above the middle of the screen.
  glm::vec3 sign = MeanColour(frame, {kWidth / 2, kHeight / 2 - 50 / 2 - 25}, 2);
  EXPECT_GT(sign.x, sign.y + 0.3f) << "the red knockout sign";
  // The store is new for each test, so the key can exist only if this knockout wrote it: a lost
  // race must not set a best time.
  EXPECT_FALSE(engine::Store::Current()->Has("BESTTIME"));

  // Restart from the popup: back at the title.
  ASSERT_TRUE(Click("btn_restart"));
  Tick(5);
  EXPECT_FALSE(shell->bRunning);
  ASSERT_NE(engine::Find("btn_start"), nullptr);
  EXPECT_NE(engine::Find("title"), nullptr);
}

}  // namespace
}  // namespace moltarra::testing
