/*
 * Answers the game's questions about its surroundings and passes requests on to SDL or the engine.
 * The language override, last address and clipboard text live in process-wide strings, so they
 * work without a window. Requests record their text first and only then try the system, so the
 * stored value is kept even when SDL refuses.
 */
#include "platform/device/Device.h"

#include <SDL.h>
#include <spdlog/spdlog.h>
#include <array>
#include <cstdlib>

#include "platform/app/AppOptions.h"
#include "platform/core/Engine.h"

namespace engine {

namespace {
// A local static is built on first use, so it is ready even if called during static
// initialisation.
std::string& LanguageOverride() {
  static std::string language;
  return language;
}
std::string& LastUrl() {
  static std::string url;
  return url;
}
std::string& Clipboard() {
  static std::string text;
  return text;
}

struct LanguageCode {
  const char* code;
  const char* name;
};
// The size must match the number of rows: an unfilled row would hold a null code, which the lookup
// cannot compare.
constexpr std::array<LanguageCode, 30> kLanguages{{
    {"en", "English"},   {"ja", "Japanese"},   {"tr", "Turkish"},    {"fr", "French"},    {"de", "German"},
    {"es", "Spanish"},   {"it", "Italian"},    {"pt", "Portuguese"}, {"ru", "Russian"},   {"zh", "Chinese"},
    {"ko", "Korean"},    {"nl", "Dutch"},      {"sv", "Swedish"},    {"no", "Norwegian"}, {"nb", "Norwegian"},
    {"da", "Danish"},    {"fi", "Finnish"},    {"pl", "Polish"},     {"cs", "Czech"},     {"el", "Greek"},
    {"hu", "Hungarian"}, {"ro", "Romanian"},   {"uk", "Ukrainian"},  {"ar", "Arabic"},    {"he", "Hebrew"},
    {"th", "Thai"},      {"vi", "Vietnamese"}, {"id", "Indonesian"}, {"bg", "Bulgarian"}, {"is", "Icelandic"},
}};
}  // namespace

std::string Device::LanguageFromLocale(std::string_view locale) {
  // Cuts at the first separator: "ja_JP.UTF-8" gives "ja" and "C.UTF-8" gives "C". Without a
  // separator the whole string is the code. Matching is case-sensitive.
  std::string_view code = locale.substr(0, locale.find_first_of("_.@-"));
  if (code.empty() || code == "C" || code == "POSIX") return "English";
  for (const auto& language : kLanguages) {
    if (code == language.code) return language.name;
  }
  return "Unknown";
}

std::string Device::DeviceLanguage() {
  if (!LanguageOverride().empty()) return LanguageOverride();
  // The first variable that is set and not empty decides, even if its language turns out to be
  // "Unknown".
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return LanguageFromLocale(value);
  }
  return "English";
}

void Device::SetLanguageOverride(std::string language) { LanguageOverride() = std::move(language); }

bool Device::OpenWebAddress(std::string_view url) {
  LastUrl() = std::string(url);
  spdlog::info("Open URL: {}", url);
  // Without a video subsystem the request counts as done, so callers see success.
  if (AppOptions::Current().headless || !SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // SDL needs a terminated string, which a string_view does not promise.
  std::string text(url);
  if (SDL_OpenURL(text.c_str()) != 0) {
    spdlog::error("Could not open {}: {}", url, SDL_GetError());
    return false;
  }
  return true;
}

bool Device::SetClipboardText(std::string_view text) {
  Clipboard() = std::string(text);
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_SetClipboardText(Clipboard().c_str()) != 0) {
    spdlog::error("Could not put the text on the clipboard: {}", SDL_GetError());
    return false;
  }
  return true;
}

// Returns the process's own copy, so text copied in another program does not appear here.
const std::string& Device::clipboardText() { return Clipboard(); }

void Device::Quit(int exitCode) {
  // Does nothing when no engine exists.
  if (Engine::HasCurrent()) Engine::Current().RequestQuit(exitCode);
}

const std::string& Device::lastOpenedWebAddress() { return LastUrl(); }

}  // namespace engine
