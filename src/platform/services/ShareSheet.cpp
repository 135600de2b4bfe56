/*
 * Writes shared text and a picture of the screen to files, in steps spread over the frame loop.
 * Share only queues the request and asks the renderer to keep the next frame; EndFrame writes what
 * is queued and stores the answers; the next BeginFrame runs them. A missing picture still counts
 * as shared, but a folder or text that cannot be written fails the request.
 */
#include "platform/services/ShareSheet.h"

#include <spdlog/spdlog.h>

#include "platform/app/AppOptions.h"
#include "platform/core/Engine.h"
#include "platform/device/Device.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/DataFile.h"

namespace engine::services {

namespace {

// A name no earlier share took: "result-<time>", then "-2", "-3"... within the same second.
std::filesystem::path FreeBaseName(const std::filesystem::path& folder) {
  const std::string stem = "result-" + DataFile::TimestampNow();
  std::filesystem::path base = folder / stem;
  // Picture and text share one base, so both names must be free: if only result-T.png exists, the
  // base still moves on to result-T-2.
  for (int n = 2; DataFile::PathTaken(base.string() + ".txt") || DataFile::PathTaken(base.string() + ".png"); ++n) {
    base = folder / (stem + "-" + std::to_string(n));
  }
  return base;
}

// Null without a renderer and also without a window, so callers need one check before they ask for
// a picture.
RenderSystem* WindowRenderer() {
  RenderSystem* renderer = Engine::Current().FindSystem<RenderSystem>();
  return renderer && renderer->window() ? renderer : nullptr;
}

}  // namespace

const char* ShareResultName(ShareResult result) {
  switch (result) {
    case ShareResult::Shared:
      return "Shared";
    case ShareResult::Cancelled:
      return "Cancelled";
    case ShareResult::Failed:
      return "Failed";
  }
  return "Failed";
}

ShareSheet& ShareSheet::Current() { return Engine::Current().System<ShareSheet>(); }

std::filesystem::path ShareSheet::Folder() {
  const std::filesystem::path& data = AppOptions::Current().dataDir;
  return (data.empty() ? std::filesystem::current_path() : data) / "shared";
}

void ShareSheet::Share(std::string text, Completion done) {
  if (RenderSystem* renderer = WindowRenderer()) renderer->KeepNextFrame();
  waiting_.push_back({std::move(text), std::move(done)});
}

void ShareSheet::EndFrame() {
  for (Request& request : waiting_) {
    const ShareResult result = Write(request);
    // The completion is held with its result until BeginFrame. A request without one is still
    // written; it just gets no answer.
    if (request.done) answers_.push_back([done = std::move(request.done), result] { done(result); });
  }
  waiting_.clear();
}

void ShareSheet::BeginFrame() {
  // The queue is emptied before the first completion runs. A completion may call Share again: that
  // adds to waiting_, not to this list, and is written at the next EndFrame.
  auto due = std::move(answers_);
  answers_.clear();
  for (auto& answer : due) answer();
}

ShareResult ShareSheet::Write(const Request& request) {
  const std::filesystem::path folder = Folder();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    spdlog::error("Cannot share: the folder {} cannot be made ({})", folder.string(), error.message());
    return ShareResult::Failed;
  }
  const std::filesystem::path base = FreeBaseName(folder);
  SharedFiles files{base.string() + ".png", base.string() + ".txt"};
  std::string writeError;
  // The text goes first: if it fails, the share ends here, before a picture is saved or the
  // clipboard is changed.
  if (!DataFile::WriteAtomically(files.text, request.text + "\n", writeError)) {
    spdlog::error("Cannot share: {}", writeError);
    return ShareResult::Failed;
  }
  RenderSystem* renderer = WindowRenderer();
  // An empty path is how lastShared() tells that there is no picture.
  if (!renderer || !renderer->SaveScreenshot(files.picture)) files.picture.clear();
  const bool copied = Device::SetClipboardText(request.text);
  if (files.picture.empty()) {
    spdlog::info("Shared the result in {} (text only: there is no picture of the screen){}", files.text.string(),
                 copied ? "; the text is on the clipboard" : "");
  } else {
    spdlog::info("Shared the result in {}: picture {} and text {}{}", folder.string(),
                 files.picture.filename().string(), files.text.filename().string(),
                 copied ? "; the text is on the clipboard" : "");
  }
  // Reached only when the text was written, so after a failed share last_ still names the files of
  // the one before.
  last_ = std::move(files);
  return ShareResult::Shared;
}

}  // namespace engine::services
