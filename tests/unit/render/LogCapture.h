/*
 * Adds a sink to spdlog's default logger for the lifetime of a LogCapture and keeps the text of
 * messages logged at exactly the error level; other levels, critical included, are dropped.
 */
#pragma once
// Collects what the engine writes to the development log while it lives.
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace moltarra::testing {

class LogCapture {
 public:
  LogCapture() : sink_(std::make_shared<Sink>()) { spdlog::default_logger()->sinks().push_back(sink_); }
  ~LogCapture() {
    auto& sinks = spdlog::default_logger()->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
  }
  // A copy would share the sink, and the first of the two destroyed would end the capture for
  // both.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> errors() const { return sink_->errors; }

 private:
  struct Sink : spdlog::sinks::base_sink<std::mutex> {
    std::vector<std::string> errors;
    void sink_it_(const spdlog::details::log_msg& msg) override {
      // The payload is only a view of the logger's buffer, so its text is copied.
      if (msg.level == spdlog::level::err) errors.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}
  };
  std::shared_ptr<Sink> sink_;
};

}  // namespace moltarra::testing
