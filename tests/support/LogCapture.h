#pragma once
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// Collects what is written to the development log while it lives.
class LogCapture {
 public:
  LogCapture() : previous_(spdlog::default_logger()) {
    sink_ = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_);
    sink_->set_pattern("[%l] %v");
    auto logger = std::make_shared<spdlog::logger>("capture", sink_);
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);
  }
  ~LogCapture() { spdlog::set_default_logger(previous_); }

  std::string text() const { return stream_.str(); }
  bool Contains(const std::string& part) const { return text().find(part) != std::string::npos; }
  int CountOf(const std::string& part) const {
    int count = 0;
    std::string all = text();
    for (size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + part.size())) ++count;
    return count;
  }
  void Clear() { stream_.str({}); }
  // The error lines written so far, without their level mark.
  std::vector<std::string> errors() const {
    std::vector<std::string> found;
    std::istringstream lines(text());
    const std::string mark = "[error] ";
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(mark, 0) == 0) found.push_back(line.substr(mark.size()));
    }
    return found;
  }

 private:
  std::ostringstream stream_;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
  std::shared_ptr<spdlog::logger> previous_;
};

}  // namespace testing_support
