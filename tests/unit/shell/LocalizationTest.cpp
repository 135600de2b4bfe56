/*
 * Builds the title in a chosen language and checks the texts, sprite names and sound switches that
 * come out of it. The language cases run as one parameterised test, with a row for each language,
 * and the texts outside that table have tests of their own. The switch tests follow a value from
 * the store through the shell's flags to the volumes and to the knob's place and sprite. Stored
 * values have to be set before BuildTitle, which is when they are read.
 */
#include <gtest/gtest.h>

#include "platform/core/Node.h"
#include "platform/store/Store.h"
#include "support/LogCapture.h"
#include "support/TitleFixture.h"

namespace {

// One row of expectations. The language also becomes the end of the test's name, so it must be
// unique among the rows and hold only letters, digits or underscores, as GoogleTest demands.
struct LanguageCase {
  const char* language;
  const char* completed;
  const char* go;
  const char* lap;
  const char* highscore;
  const char* titleSprite;
  const char* startSprite;
  const char* moreSprite;
  const char* settingsSprite;
  // Does not follow the other artwork in each row: Japanese has its own title, start, more and
  // settings sprites but keeps share_en.
  const char* shareSprite;
  bool forJapan;
};

class LocalizationTest : public testing_support::TitleTest, public testing::WithParamInterface<LanguageCase> {};

TEST_P(LocalizationTest, EachLanguageGetsItsTextsAndArtwork) {
  const LanguageCase& c = GetParam();
  BuildTitle(c.language);
  EXPECT_EQ(shell->strCompleted, c.completed);
  EXPECT_EQ(shell->strGo, c.go);
  EXPECT_EQ(shell->strLap, c.lap);
  EXPECT_EQ(shell->bForJapan, c.forJapan);
  EXPECT_EQ(LabelOf(shell->m_HighscoreObject), c.highscore);
  EXPECT_EQ(SpriteOf(shell->m_Title.Get()), c.titleSprite);
  EXPECT_EQ(SpriteOf(shell->btnStart.Get()), c.startSprite);
  EXPECT_EQ(SpriteOf(shell->btnMore.Get()), c.moreSprite);
  EXPECT_EQ(settingsBg->spriteName, c.settingsSprite);
  EXPECT_EQ(SpriteOf(engine::Find("03_play")), c.shareSprite);
}

// German keeps the English texts and the scene's own artwork.
INSTANTIATE_TEST_SUITE_P(
    Languages, LocalizationTest,
    testing::Values(LanguageCase{"English", "YOU WIN!", "G0!", "Lap ", "HIGHSCORE !", "title", "btn_start", "btn_more",
                                 "settings_English@sprite", "share_en", false},
                    LanguageCase{"German", "YOU WIN!", "G0!", "Lap ", "HIGHSCORE !", "title", "btn_start", "btn_more",
                                 "settings_English@sprite", "share_en", false},
                    LanguageCase{"Japanese", "YOU WIN!", "G0!", "Lap ", "HIGHSCORE !", "menu_Japanese",
                                 "start_Japanese", "moregames_ja", "settings_Japanese@sprite", "share_en", true},
                    LanguageCase{"Turkish", "TAMAMLANDI!", "BASLA!", "Tur ", "YUKSEK SKOR !", "menu_Turkish",
                                 "start_Turkish", "moregames_tr", "settings_Turkish@sprite", "share_tr", false}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.language); });

class LanguageTextTest : public testing_support::TitleTest {};

TEST_F(LanguageTextTest, TurkishFillsEveryText) {
  BuildTitle("Turkish");
  EXPECT_EQ(shell->strTryAgain, "Tekrar Dene!");
  EXPECT_EQ(shell->strWrongWay, "HATALI YOL!");
  EXPECT_EQ(shell->strBestTime, "EN IYI: ");
  EXPECT_EQ(shell->strYou, "Sen");
  // The shell keeps the sentence with its placeholders; time and link are filled in when the
  // result is shared. Translators must leave [POINT] and [LINK] as they are.
  EXPECT_EQ(shell->strShare, "Moltarra oyununda [POINT] ile yarışı tamamladım! [LINK]");
}

TEST_F(LanguageTextTest, JapaneseKeepsEnglishTextsButNotTheShareSentence) {
  BuildTitle("Japanese");
  EXPECT_EQ(shell->strScore, "SCORE");
  EXPECT_EQ(shell->strKnockout, "KNOCKED OUT!");
  EXPECT_EQ(shell->strShare, "Moltarraで、タイム [POINT]で完走しました。 [LINK]");
}

class SoundSwitchTest : public testing_support::TitleTest {
 protected:
  // As a member of the fixture it is capturing before the test body starts, so the lines logged
  // during BuildTitle are caught too.
  testing_support::LogCapture log;
};

TEST_F(SoundSwitchTest, FirstStartPlaysMusicAtHalfAndEffectsAtFullWithBothSwitchesOn) {
  BuildTitle();
  EXPECT_TRUE(shell->bMusic);
  EXPECT_TRUE(shell->bSound);
  // On means 0.5 for the music but 1.0 for the effects; off is 0 for both.
  EXPECT_EQ(music->volume, 0.5f);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(effects->volume, 1.0f);
  // Shows that the switch is on by default because no value was stored, not because a 1 was found.
  EXPECT_TRUE(log.Contains("MUSIC NOT EXIST"));
  EXPECT_TRUE(log.Contains("Check Sound: True True"));
  // The knob slides along x only: 19 is on and -19 is off.
  EXPECT_EQ(musicKnob->node().localPosition(), glm::vec3(19, -1, 0));
  EXPECT_EQ(SpriteOf(&musicKnob->object()), "toggle_on_en");
  EXPECT_EQ(SpriteOf(musicKnob->toggleBg.Get()), "on_bg@sprite");
}

TEST_F(SoundSwitchTest, StoredSwitchesOtherThanOneReadAsOff) {
  // Just 1 counts as on. A test for "not zero" would take this 2 as on and fail below.
  store().SetInt("MUSIC", 2);
  store().SetInt("SOUND", 0);
  BuildTitle("Turkish");
  EXPECT_FALSE(shell->bMusic);
  EXPECT_FALSE(shell->bSound);
  EXPECT_EQ(music->volume, 0.0f);
  EXPECT_EQ(effects->volume, 0.0f);
  EXPECT_TRUE(log.Contains("Check Sound: False False"));
  EXPECT_EQ(soundKnob->node().localPosition(), glm::vec3(-19, -1, 0));
  // The knob's sprite carries the language's ending, _tr here and _en in the English title, while
  // its background is the same in both.
  EXPECT_EQ(SpriteOf(&soundKnob->object()), "toggle_off_tr");
  EXPECT_EQ(SpriteOf(soundKnob->toggleBg.Get()), "off_bg@sprite");
}

TEST_F(SoundSwitchTest, TappingASwitchFlipsItAndStoresItAtOnce) {
  BuildTitle();
  musicKnob->ToggleMove();
  // The fallback of -1 is neither switch value, so a key that was never written cannot pass for a
  // stored 0.
  EXPECT_EQ(store().GetInt("MUSIC", -1), 0);
  EXPECT_FALSE(shell->bMusic);
  EXPECT_EQ(music->volume, 0.0f);
  EXPECT_EQ(SpriteOf(&musicKnob->object()), "toggle_off_en");
  EXPECT_EQ(musicKnob->node().localPosition(), glm::vec3(-19, -1, 0));
  EXPECT_TRUE(log.Contains("ToggleMove OFF: 0"));
  musicKnob->ToggleMove();
  EXPECT_EQ(store().GetInt("MUSIC", -1), 1);
  EXPECT_EQ(music->volume, 0.5f);
  soundKnob->ToggleMove();
  EXPECT_EQ(store().GetInt("SOUND", -1), 0);
  EXPECT_FALSE(shell->bSound);
  EXPECT_EQ(effects->volume, 0.0f);
  // The music was switched on again above, and turning the effects off must leave it so.
  EXPECT_TRUE(shell->bMusic);
}

}  // namespace
