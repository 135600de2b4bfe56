/*
 * Checks how a locale string becomes a language name and that an override takes precedence.
 */
#include <gtest/gtest.h>

#include "platform/device/Device.h"

TEST(DeviceTest, LanguageNamesComeFromTheLocale) {
  // The plain C and POSIX locales count as English, while a code without a known language gives
  // "Unknown".
  const std::pair<const char*, const char*> cases[] = {
      {"en_US.UTF-8", "English"}, {"ja_JP.UTF-8", "Japanese"}, {"tr_TR", "Turkish"}, {"fr_FR.UTF-8", "French"},
      {"C.UTF-8", "English"},     {"POSIX", "English"},        {"", "English"},      {"xx_YY", "Unknown"},
  };
  for (auto [locale, name] : cases) EXPECT_EQ(engine::Device::LanguageFromLocale(locale), name) << locale;
}

TEST(DeviceTest, OverrideWinsOverTheEnvironment) {
  engine::Device::SetLanguageOverride("Japanese");
  EXPECT_EQ(engine::Device::DeviceLanguage(), "Japanese");
  engine::Device::SetLanguageOverride("");
}
