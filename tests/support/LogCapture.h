/*
 * Swaps spdlog's default logger for one that keeps its messages in memory, and puts the former
 * logger back on destruction. Tests then search the collected text or the separate list of errors.
 * Messages that bypass the default logger are not collected.
 */
#pragma once
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

// Collects what is written to the development log while it lives.
class LogCapture {
 public:
  LogCapture() : sink_(std::make_shared<Sink>()), previous_(spdlog::default_logger()) {
    auto logger = std::make_shared<spdlog::logger>("capture", sink_);
    // A new logger starts at info, which would drop trace and debug messages.
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);
  }
  ~LogCapture() { spdlog::set_default_logger(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Every line so far, each as "[level] message".
  std::string text() const { return sink_->text; }
  bool Contains(const std::string& part) const { return text().find(part) != std::string::npos; }
  int CountOf(const std::string& part) const {
    int count = 0;
    const std::string& all = sink_->text;
    // Resumes after the whole match, so overlaps are not counted: "aa" is found twice in "aaaa".
    for (size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + part.size())) ++count;
    return count;
  }
  void Clear() {
    sink_->text.clear();
    sink_->errors.clear();
  }
  // The error messages so far, whole (a message may span lines).
  std::vector<std::string> errors() const { return sink_->errors; }

 private:
  struct Sink : spdlog::sinks::base_sink<std::mutex> {
    std::string text;
    std::vector<std::string> errors;
    void sink_it_(const spdlog::details::log_msg& message) override {
      std::string payload(message.payload.data(), message.payload.size());
      auto level = spdlog::level::to_string_view(message.level);
      text += "[" + std::string(level.data(), level.size()) + "] " + payload + "\n";
      // Exactly the error level: a critical message goes into the text only. The payload is moved
      // last, once the text has its copy.
      if (message.level == spdlog::level::err) errors.push_back(std::move(payload));
    }
    void flush_() override {}
  };
  std::shared_ptr<Sink> sink_;
  std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace testing_support
