#pragma once
#include <memory>
#include <string>

namespace engine::services {

// The store's review prompt on a desktop: a request for a review flow, then the flow
// itself, an in-game card whose button opens the store's page of the game (the
// configured store address) in the browser. Both steps report back on the main loop;
// the caller polls the operations once per frame.
class ReviewService {
 public:
  struct Operation {
    bool done = false;
    std::string error;  // empty when it went well
  };
  // What a granted request hands to the launch.
  struct ReviewInfo {
    std::string storeAddress;
  };
  struct RequestOperation : Operation {
    ReviewInfo info;
  };

  // Fails (with an error) when no store address is configured or the game service is off.
  std::shared_ptr<RequestOperation> RequestReviewFlow();
  std::shared_ptr<Operation> LaunchReviewFlow(const ReviewInfo& info);
};

}  // namespace engine::services
