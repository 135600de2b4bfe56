/*
 * Puts the garage's labels into the device's language by looking their English text up in a fixed
 * table with a Japanese and a Turkish column. A label does this once, when it starts, and replaces
 * its own text. Code that sets a text while the garage runs calls Translate itself with a language
 * name. Since the English text is the key, a label reworded in the scene needs the same change in
 * its table row.
 */
#include "garage/MenuText.h"

#include <spdlog/spdlog.h>

#include "platform/core/ComponentRegistry.h"
#include "platform/device/Device.h"
#include "platform/math/Formats.h"
#include "platform/ui/Text.h"

namespace moltarra {

MOLTARRA_COMPONENT(MenuText);

namespace {

struct MenuWords {
  std::string_view english;
  std::string_view japanese;
  std::string_view turkish;
};

// Every text the garage shows, the race types' names among them.
constexpr MenuWords kMenuWords[] = {
    {"GARAGE", "ガレージ", "GARAJ"},
    {"VEHICLES", "マシン", "ARAÇLAR"},
    {"RACE", "レース", "YARIŞ"},
    {"SETTINGS", "設定", "AYARLAR"},
    {"TITLE", "タイトル", "ANA MENÜ"},
    {"TOP SPEED", "最高速度", "AZAMİ HIZ"},
    {"ACCELERATION", "加速", "İVME"},
    {"HANDLING", "ハンドリング", "YOL TUTUŞ"},
    {"BRAKING", "ブレーキ", "FREN"},
    {"BUY", "購入", "SATIN AL"},
    {"SELECT", "選択", "SEÇ"},
    {"BACK", "戻る", "GERİ"},
    {"TYPE", "種類", "TÜR"},
    {"LAPS", "周回数", "TUR"},
    {"RIVALS", "ライバル", "RAKİPLER"},
    {"BEST LAP", "ベストラップ", "EN İYİ TUR"},
    {"START", "スタート", "BAŞLA"},
    {"NAME", "名前", "İSİM"},
    {"Your name", "名前を入力", "Adın"},
    {"VOLUME", "音量", "SES"},
    {"STEERING", "操作", "KONTROL"},
    {"TOUCH", "タッチ", "DOKUNMA"},
    {"TILT", "傾き", "EĞME"},
    {"QUALITY", "画質", "KALİTE"},
    {"LOW", "低", "DÜŞÜK"},
    {"MEDIUM", "中", "ORTA"},
    {"HIGH", "高", "YÜKSEK"},
    {"CLEAR DATA", "データ消去", "VERİLERİ SİL"},
    {"TAP AGAIN", "もう一度押す", "TEKRAR BAS"},
    {"LOADING", "読み込み中", "YÜKLENİYOR"},
    {"Circuit", "サーキット", "Pist Yarışı"},
    {"Lap Knockout", "ノックアウト", "Eleme"},
    {"Time Trial", "タイムトライアル", "Zamana Karşı"},
    {"Speed Trap", "スピードトラップ", "Hız Tuzağı"},
    {"Checkpoints", "チェックポイント", "Kontrol Noktası"},
};

}  // namespace

std::string MenuText::Translate(std::string_view english, std::string_view language) {
  const bool japanese = language == "Japanese";
  const bool turkish = language == "Turkish";
  if (!japanese && !turkish) return std::string(english);
  // The match is exact, capitals included: "Circuit" is found, "CIRCUIT" is not. For "BUY" a
  // Turkish device gets "SATIN AL".
  for (const MenuWords& words : kMenuWords) {
    if (words.english == english) return std::string(japanese ? words.japanese : words.turkish);
  }
  // Only Japanese and Turkish get this far, so the warning means a missing row, not a language the
  // table lacks.
  spdlog::warn("The garage has no {} words for \"{}\"", language, english);
  return std::string(english);
}

std::string MenuText::Money(int amount, std::string_view language) {
  // Of the garage's languages only Turkish groups thousands with a dot.
  return "$ " + engine::math::FormatN0(amount, language == "Turkish" ? '.' : ',');
}

void MenuText::OnStart() {
  const std::string language = engine::Device::DeviceLanguage();
  // The label's present text is the lookup key, so this has to run while the label still holds the
  // English words.
  if (auto* text = GetComponent<engine::ui::Text>()) text->SetText(Translate(text->text, language));
}

}  // namespace moltarra
