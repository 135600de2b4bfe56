#include "platform/services/ServiceTexts.h"

#include "platform/device/Device.h"

namespace engine::services {

const ServiceTexts& ServiceTexts::For(std::string_view language) {
  static const ServiceTexts english{"Enjoying Moltarra?",
                                    {"A rating in the store", "helps us a lot."},
                                    "Rate now",
                                    "Not now",
                                    "No scores yet: finish a race!",
                                    "Close"};
  static const ServiceTexts japanese{"Moltarraを楽しんでいますか？",
                                     {"ストアでの評価が", "大きな励みになります。"},
                                     "評価する",
                                     "今はしない",
                                     "まだ記録がありません。レースを完走しよう！",
                                     "閉じる"};
  static const ServiceTexts turkish{"Moltarra'yı beğendin mi?",
                                    {"Mağazada vereceğin puan", "bize çok yardımcı olur."},
                                    "Şimdi puan ver",
                                    "Şimdi değil",
                                    "Henüz skor yok: bir yarış bitir!",
                                    "Kapat"};
  if (language == "Japanese") return japanese;
  if (language == "Turkish") return turkish;
  return english;
}

const ServiceTexts& ServiceTexts::ForDevice() { return For(Device::DeviceLanguage()); }

}  // namespace engine::services
