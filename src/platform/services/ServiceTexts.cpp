/*
 * Builds the words for a language in layers: the engine's plain English first, then the settings'
 * English entry, then the entry of the language itself. A layer overwrites only the words it has,
 * so a half-filled language falls back word by word.
 */
#include "platform/services/ServiceTexts.h"

#include "platform/device/Device.h"
#include "platform/services/GameService.h"
#include "platform/services/ServicesConfig.h"

namespace engine::services {

namespace {

// Takes every word the other set has.
void TakeGiven(ServiceTexts& texts, const ServiceTexts& given) {
  for (auto [into, from] :
       {std::pair{&texts.reviewTitle, &given.reviewTitle}, std::pair{&texts.rateButton, &given.rateButton},
        std::pair{&texts.laterButton, &given.laterButton}, std::pair{&texts.noScores, &given.noScores},
        std::pair{&texts.closeButton, &given.closeButton}}) {
    if (!from->empty()) *into = *from;
  }
  // The lines are replaced as one block: a language that gives a single line shows that line
  // alone, without the second line of the layer below.
  if (!given.reviewLines.empty()) texts.reviewLines = given.reviewLines;
}

}  // namespace

const ServiceTexts& ServiceTexts::Plain() {
  static const ServiceTexts plain{
      "Enjoying the game?", {"A rating in the store", "helps a lot."}, "Rate now", "Not now", "No scores yet", "Close"};
  return plain;
}

ServiceTexts ServiceTexts::For(const ServicesConfig& config, std::string_view language) {
  ServiceTexts texts = Plain();
  if (auto english = config.screens.find("English"); english != config.screens.end()) TakeGiven(texts, english->second);
  // For "English" this lays the same entry a second time, which changes nothing.
  if (auto own = config.screens.find(language); own != config.screens.end()) TakeGiven(texts, own->second);
  return texts;
}

ServiceTexts ServiceTexts::ForDevice() { return For(GameService::Current().config(), Device::DeviceLanguage()); }

}  // namespace engine::services
