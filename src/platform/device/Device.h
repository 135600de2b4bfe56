#pragma once
#include <string>
#include <string_view>

namespace engine {

// The device the game runs on: its language, the browser, the clipboard and quitting.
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
  // Puts text on the system clipboard (kept in the process as well, where there is no
  // window to own a clipboard). Returns false if the system refused it.
  static bool SetClipboardText(std::string_view text);
  static const std::string& clipboardText();
  static void Quit(int exitCode = 0);
  static const std::string& lastOpenedWebAddress();
};

}  // namespace engine
