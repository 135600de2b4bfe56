/*
 * Opens one of three web pages, chosen by the device language; the addresses are bound fields, so
 * a scene can replace the defaults.
 */
#include "shell/MoreClick.h"

#include <spdlog/spdlog.h>

#include "platform/core/ComponentRegistry.h"
#include "platform/device/Device.h"

namespace moltarra {

MOLTARRA_COMPONENT(MoreClick);

void MoreClick::Describe(engine::Fields& f) {
  f.Add("defaultPage", &MoreClick::defaultPage)
      .Add("japanesePage", &MoreClick::japanesePage)
      .Add("turkishPage", &MoreClick::turkishPage)
      .Op("OnClick", &MoreClick::OnClick);
}

void MoreClick::OnClick() {
  const std::string language = engine::Device::DeviceLanguage();
  // Only the exact names "Japanese" and "Turkish" have their own page; "English" or an empty name
  // gets defaultPage.
  const std::string& page = language == "Japanese" ? japanesePage : language == "Turkish" ? turkishPage : defaultPage;
  if (!engine::Device::OpenWebAddress(page)) spdlog::warn("The more-games page {} could not be opened", page);
}

}  // namespace moltarra
