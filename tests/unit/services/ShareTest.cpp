// The result card's share button on the desktop: the sentence and the picture kept in the
// data directory, the sentence on the clipboard, and the outcome in the log.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/app/AppOptions.h"
#include "platform/device/Device.h"
#include "platform/services/GameService.h"
#include "platform/services/ShareSheet.h"
#include "services/ShareClick.h"
#include "support/LogCapture.h"
#include "support/TitleFixture.h"

namespace {

using engine::services::ShareSheet;

// Binary mode keeps the bytes as written, so a line end altered on its way to disk would show in
// the comparison. A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ShareTest : public testing_support::TitleTest {
 protected:
  // The data directory is a process-wide option. The destructor clears it again so that a later
  // test does not write into this test's folder.
  ShareTest() { engine::AppOptions::Current().dataDir = tempDir(); }
  ~ShareTest() override { engine::AppOptions::Current().dataDir.clear(); }

  // Called after BuildTitle in these tests. One frame passes before the button is returned, so the
  // click reaches a component that has already been through a frame.
  moltarra::ShareClick* ShareButton() {
    auto* button = engine::CreateObject("03_play share")->AddComponent<moltarra::ShareClick>();
    Frames(1);
    return button;
  }
  static std::string Link() { return engine::services::GameService::Current().config().storeAddress; }

  testing_support::LogCapture log;
};

TEST_F(ShareTest, TheSentenceInTheDevicesLanguageIsWrittenBesideThePictureAndPutOnTheClipboard) {
  struct Case {
    const char* language;
    std::string expected;  // with the link left out
  };
  const Case cases[] = {
      {"English", "I completed race in 01:23:45 at Moltarra! "},
      {"German", "I completed race in 01:23:45 at Moltarra! "},
      {"Japanese", "Moltarraで、タイム 01:23:45で完走しました。 "},
      {"Turkish", "Moltarra oyununda 01:23:45 ile yarışı tamamladım! "},
  };
  BuildTitle();
  // 83.456 s is 1 minute, 23 seconds and 45 full hundredths, shown as 01:23:45. The third decimal
  // is dropped; rounding would give 46.
  shell->totalTimeCounter = 83.456f;
  moltarra::ShareClick* button = ShareButton();
  for (const Case& c : cases) {
    // The override alone does not change the texts already loaded; DoLocalization reads them anew.
    // The same button serves all the rows, so a sentence kept from an earlier click would fail
    // here.
    engine::Device::SetLanguageOverride(c.language);
    script->DoLocalization();
    // Without this, "Finished sharing" from the row before would still be in the log and fail the
    // check made right after the click.
    log.Clear();
    button->OnClick();
    EXPECT_TRUE(log.Contains("Share Click"));
    EXPECT_FALSE(log.Contains("Finished sharing")) << "the share sheet answers on a later frame";
    Frames(2);
    const ShareSheet::SharedFiles& files = ShareSheet::Current().lastShared();
    EXPECT_EQ(files.text.parent_path(), tempDir() / "shared");
    // The file ends with a line break and the clipboard text does not, hence the two different
    // expectations.
    EXPECT_EQ(ReadAll(files.text), c.expected + Link() + "\n") << c.language;
    EXPECT_EQ(engine::Device::clipboardText(), c.expected + Link()) << c.language;
    EXPECT_TRUE(files.picture.empty()) << "a run without a window has no picture to attach";
    EXPECT_TRUE(log.Contains("Shared the result in " + files.text.string())) << log.text();
    EXPECT_TRUE(log.Contains("Finished sharing"));
    EXPECT_TRUE(log.Contains("Share Result = Shared"));
  }
}

TEST_F(ShareTest, AfterAKnockoutTheSentenceDoesNotClaimTheRaceWasCompleted) {
  struct Case {
    const char* language;
    std::string expected;  // with the link left out
  };
  const Case cases[] = {
      {"English", "I was knocked out after 02:05:10 at Moltarra! "},
      {"Japanese", "Moltarraで、02:05:10走ってノックアウトされました。 "},
      {"Turkish", "Moltarra oyununda 02:05:10 sonra elendim! "},
  };
  BuildTitle();
  // The knockout flag selects the other sentence. 125.1 s is 2 minutes, 5 seconds and 10
  // hundredths, so 02:05:10.
  race->raceKO = true;
  shell->totalTimeCounter = 125.1f;
  moltarra::ShareClick* button = ShareButton();
  for (const Case& c : cases) {
    engine::Device::SetLanguageOverride(c.language);
    script->DoLocalization();
    button->OnClick();
    Frames(2);
    EXPECT_EQ(engine::Device::clipboardText(), c.expected + Link()) << c.language;
  }
}

TEST_F(ShareTest, EachShareKeepsItsOwnFiles) {
  BuildTitle();
  moltarra::ShareClick* button = ShareButton();
  button->OnClick();
  Frames(2);
  // A copy of the path, not a reference, because the next share replaces what lastShared() holds.
  const auto first = ShareSheet::Current().lastShared().text;
  shell->totalTimeCounter = 61;
  button->OnClick();
  Frames(2);
  const auto second = ShareSheet::Current().lastShared().text;
  EXPECT_NE(first, second);
  // The first file is read only after the second share, so an overwritten file would show here.
  // The counter was untouched for the first share (00:00:00) and 61 s for the second (01:01:00).
  EXPECT_NE(ReadAll(first).find("00:00:00"), std::string::npos);
  EXPECT_NE(ReadAll(second).find("01:01:00"), std::string::npos);
}

TEST_F(ShareTest, AFolderThatCannotBeMadeFailsTheShareWithOneLineAndTheCardStays) {
  BuildTitle();
  // The temporary stream closes at the end of this statement. It leaves a plain file under the
  // folder's name, so the folder cannot be created.
  std::ofstream(tempDir() / "shared") << "a file where the folder goes";
  // The card is shown before the click, so that the last check can tell a card that stayed from
  // one that was never up.
  shell->m_Endpopup->SetActive(true);
  moltarra::ShareClick* button = ShareButton();
  button->OnClick();
  Frames(2);
  EXPECT_EQ(log.errors().size(), 1u) << log.text();
  EXPECT_TRUE(log.Contains("Share Result = Failed"));
  EXPECT_TRUE(shell->m_Endpopup->activeOwn());
}

TEST(ShareText, EveryPlaceholderIsReplacedWhereverItIs) {
  struct Case {
    const char* sentence;
    const char* shared;
  };
  const Case cases[] = {
      {"I completed race in [POINT] at Moltarra! [LINK]", "I completed race in 01:23:45 at Moltarra! https://s/m"},
      {"[POINT] and [POINT]", "01:23:45 and 01:23:45"},
      {"no link: [POINT]", "no link: 01:23:45"},
      {"[LINK][LINK]", "https://s/mhttps://s/m"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(moltarra::ShareClick::ShareText(c.sentence, "01:23:45", "https://s/m"), c.shared);
  // The value put in looks like a placeholder itself. A replacement that searched from the start
  // again after each hit would find it for ever, so the search has to go on behind the inserted
  // text.
  EXPECT_EQ(moltarra::ShareClick::ShareText("[POINT]", "[POINT]", "x"), "[POINT]") << "a value is not read again";
}

}  // namespace
