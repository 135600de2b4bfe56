#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace engine::services {

enum class ShareResult { Shared, Cancelled, Failed };
// "Shared", "Cancelled" or "Failed".
const char* ShareResultName(ShareResult result);

// The desktop's share sheet. A phone hands the text and a picture of the screen to its
// share sheet; here they are kept where the player can pick them up: the frame on screen
// as a PNG and the text beside it, in the "shared" folder of the data directory, and the
// text on the clipboard. The files are named after the time of sharing, never after
// anything the game or the player passes in. The completion runs at the start of the
// next frame, as a phone's share sheet answers on the main loop.
class ShareSheet : public EngineSystem {
 public:
  using Completion = std::function<void(ShareResult)>;

  struct SharedFiles {
    std::filesystem::path picture;  // empty when there was no window to take it from
    std::filesystem::path text;
  };

  static ShareSheet& Current();
  // The data directory's "shared" folder.
  static std::filesystem::path Folder();

  // Shares the text with a picture of the frame drawn next.
  void Share(std::string text, Completion done);
  const SharedFiles& lastShared() const { return last_; }

  void BeginFrame() override;
  void EndFrame() override;

 private:
  struct Request {
    std::string text;
    Completion done;
  };
  ShareResult Write(const Request& request);

  std::vector<Request> waiting_;  // for the frame to be drawn
  std::vector<std::function<void()>> answers_;
  SharedFiles last_;
};

}  // namespace engine::services
