#include "platform/services/ReviewService.h"

#include <spdlog/spdlog.h>

#include "platform/device/Device.h"
#include "platform/services/GameService.h"
#include "platform/services/ServiceDialog.h"

namespace engine::services {

namespace {
constexpr const char* kRateButton = "Rate now";
constexpr const char* kLaterButton = "Not now";
}  // namespace

std::shared_ptr<ReviewService::RequestOperation> ReviewService::RequestReviewFlow() {
  auto operation = std::make_shared<RequestOperation>();
  GameService& service = GameService::Current();
  const std::string address = service.config().storeAddress;
  // Answered at the start of the next frame, as the store's service would.
  service.Post([operation, address, available = service.IsAvailable()] {
    if (!available) {
      operation->error = "The store's review service is not available on this device";
    } else if (address.empty()) {
      operation->error = "No store address is configured";
    } else {
      operation->info.storeAddress = address;
    }
    operation->done = true;
  });
  return operation;
}

std::shared_ptr<ReviewService::Operation> ReviewService::LaunchReviewFlow(const ReviewInfo& info) {
  auto operation = std::make_shared<Operation>();
  ServiceDialog::Content content;
  content.title = "Enjoying Moltarra?";
  content.lines = {"A rating in the store", "helps us a lot."};
  content.buttons = {kRateButton, kLaterButton};
  content.placement = ServiceDialog::Placement::Side;
  ServiceDialog::Open(std::move(content), [operation, address = info.storeAddress](const std::string& button) {
    if (button == kRateButton && !Device::OpenWebAddress(address)) {
      spdlog::warn("The store page {} could not be opened", address);
    }
    operation->done = true;
  });
  return operation;
}

}  // namespace engine::services
