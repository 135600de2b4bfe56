/*
 * Builds the logger behind spdlog's free functions and installs it as the default. Open makes the
 * standard error sink first, so that sink can report a log file that fails to open, then adds the
 * file sink when it can. ParseLevel only checks a level's name; Open converts it again itself.
 */
#include "platform/app/DevelopmentLog.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {

bool DevelopmentLog::ParseLevel(const std::string& level) {
  // from_str answers off for a name it doesn't know, so "loud" is rejected while a literal "off"
  // has to be let through by name.
  return spdlog::level::from_str(level) != spdlog::level::off || level == "off";
}

bool DevelopmentLog::Open(const std::filesystem::path& file, const std::string& level) {
  auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  std::vector<spdlog::sink_ptr> sinks{console};
  bool fileOpened = true;
  try {
    std::filesystem::create_directories(file.parent_path());
    // The last run's log is kept beside the new one, so a restart after a problem keeps its story.
    std::error_code ignored;
    if (std::filesystem::exists(file)) {
      std::filesystem::path previous = file;
      // run.log becomes run.previous.log. This has to come before the sink below, which truncates
      // the file it opens; a failed rename lands in `ignored` and doesn't stop the log from
      // opening.
      previous.replace_extension(".previous" + file.extension().string());
      std::filesystem::rename(file, previous, ignored);
    }
    sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), true));
  } catch (const std::exception& e) {
    fileOpened = false;
    console->log(spdlog::details::log_msg(file.stem().string(), spdlog::level::err,
                                          std::string("Cannot open the log file: ") + e.what()));
  }
  auto logger = std::make_shared<spdlog::logger>(file.stem().string(), sinks.begin(), sinks.end());
  logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
  logger->set_level(spdlog::level::from_str(level));
  // Lines below warn may sit in the file's buffer until a warning or worse flushes them.
  logger->flush_on(spdlog::level::warn);
  spdlog::set_default_logger(logger);
  return fileOpened;
}

}  // namespace engine
