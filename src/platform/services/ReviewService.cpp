/*
 * Runs a review prompt in two steps, each returning a shared operation at once and completing it
 * later. The request is answered by work posted to GameService, and the launch shows a side card
 * through ServiceDialog that completes when the card closes.
 */
#include "platform/services/ReviewService.h"

#include <spdlog/spdlog.h>

#include "platform/device/Device.h"
#include "platform/services/GameService.h"
#include "platform/services/ServiceDialog.h"
#include "platform/services/ServiceTexts.h"

namespace engine::services {

// Address and availability are taken at the time of the call, not when the answer arrives. The
// queued work shares ownership of the operation, so it stays valid even if the caller drops it.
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
    // Set last, so a caller that sees done finds the error or the address already in place.
    operation->done = true;
  });
  return operation;
}

std::shared_ptr<ReviewService::Operation> ReviewService::LaunchReviewFlow(const ReviewInfo& info) {
  auto operation = std::make_shared<Operation>();
  const ServiceTexts& texts = ServiceTexts::ForDevice();
  ServiceDialog::Content content;
  content.title = texts.reviewTitle;
  content.lines = texts.reviewLines;
  content.buttons = {texts.rateButton, texts.laterButton};
  content.placement = ServiceDialog::Placement::Side;
  ServiceDialog::Open(std::move(content),
                      [operation, address = info.storeAddress, rate = texts.rateButton](const std::string& button) {
                        // A press off the card arrives as the last button, here the "later" one,
                        // and opens nothing. The operation ends as done without an error in every
                        // case, so it does not tell whether the page was opened.
                        if (button == rate && !Device::OpenWebAddress(address)) {
                          spdlog::warn("The store page {} could not be opened", address);
                        }
                        operation->done = true;
                      });
  return operation;
}

}  // namespace engine::services
