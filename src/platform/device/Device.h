#pragma once
#include <string>
#include <string_view>

namespace engine {

// The device the game runs on: its language, the browser and quitting.
class Device {
 public:
  // The system language's English name ("English", "Japanese", "Turkish", "French", ...),
  // from the locale environment unless overridden.
  static std::string DeviceLanguage();
  static void SetLanguageOverride(std::string language);
  // The language name for a locale string such as "ja_JP.UTF-8"; "Unknown" if not known.
  static std::string LanguageFromLocale(std::string_view locale);
  // Opens a web address in the browser; headless runs only log it. Returns false if refused.
  static bool OpenWebAddress(std::string_view url);
  static void Quit(int exitCode = 0);
  static const std::string& lastOpenedWebAddress();
};

}  // namespace engine
