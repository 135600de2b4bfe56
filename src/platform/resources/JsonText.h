#pragma once
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace engine {

// Reading the game's JSON files safely: a nesting limit checked before anything is
// parsed or copied, syntax errors with their line and column, and typed reads that
// say what was expected where.
class JsonText {
 public:
  static constexpr int kMaxDepth = 256;

  // The parsed document, or nullopt with `error` ("line 3, column 7: syntax error").
  static std::optional<nlohmann::json> Parse(const std::string& text, std::string& error);
  // The same from a file; a missing file gives "cannot be read".
  static std::optional<nlohmann::json> ParseFile(const std::filesystem::path& file, std::string& error);

  // The byte at which arrays and objects nest deeper than `limit`, or npos.
  static size_t NestingPassesLimit(const std::string& text, int limit);
  static std::string LineAndColumn(const std::string& text, size_t byte);
  // What a JSON library exception says, without its code.
  static std::string Reason(const nlohmann::json::exception& e);
  // A value for an error line, cut short when it is long.
  static std::string Short(const nlohmann::json& value);

  // Typed reads: true and `out` set when the value has the type and fits; otherwise
  // false and `error` says what was expected and what was found.
  static bool ReadInt(const nlohmann::json& value, int& out, std::string& error);
  static bool ReadFloat(const nlohmann::json& value, float& out, std::string& error);
  static bool ReadString(const nlohmann::json& value, std::string& out, std::string& error);
};

}  // namespace engine
