/*
 * Turns JSON text into values and reports faults through an error string. ParseFile reads the
 * whole file and hands it to Parse, which scans the nesting before the library sees the text and
 * turns byte offsets into line and column. The typed reads check type and range first and leave
 * the output untouched when they fail.
 */
#include "platform/resources/JsonText.h"

#include "platform/core/Fields.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace engine {

using Json = nlohmann::json;

size_t JsonText::NestingPassesLimit(const std::string& text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and brackets inside strings stay uncounted.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Gives the offset of the first bracket that is too deep: "[[[1]]]" with a limit of 2
      // returns 2. Unmatched closers are left for the parser to refuse.
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string::npos;
}

std::string JsonText::LineAndColumn(const std::string& text, size_t byte) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::optional<Json> JsonText::Parse(const std::string& text, std::string& error) {
  if (size_t at = NestingPassesLimit(text, kMaxDepth); at != std::string::npos) {
    error = LineAndColumn(text, at) + ": nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return std::nullopt;
  }
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    // The library counts bytes from 1, LineAndColumn takes an offset from 0. This handler must
    // stand before the one for its base class, which knows no position.
    error = LineAndColumn(text, e.byte == 0 ? 0 : e.byte - 1) + ": syntax error";
  } catch (const Json::exception& e) {
    error = Reason(e);
  }
  return std::nullopt;
}

std::string JsonText::Reason(const Json::exception& e) {
  // "[json.exception.out_of_range.406] number overflow parsing '1e400'" without its code
  constexpr size_t kLongest = 100;
  std::string what = e.what();
  size_t close = what.find("] ");
  if (close != std::string::npos) what.erase(0, close + 2);
  return what.size() > kLongest ? what.substr(0, kLongest) + "..." : what;
}

std::optional<Json> JsonText::ParseFile(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return std::nullopt;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  return Parse(buffer.str(), error);
}

std::string JsonText::Short(const Json& value) { return detail::ShortDump(value); }

namespace {
std::string Found(const char* expected, const Json& value) {
  return std::string("expected ") + expected + ", found " + value.type_name() + " " + JsonText::Short(value);
}
}  // namespace

bool JsonText::ReadInt(const Json& value, int& out, std::string& error) {
  // Unsigned values are compared as uint64_t, since a huge one read as int64_t could turn negative
  // and pass. 3000000000 is above 2147483647 and is refused; 1.0 is a float and is reported as the
  // wrong type.
  bool fits = value.is_number_unsigned()
                  ? value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
              : value.is_number_integer() ? value.get<int64_t>() >= std::numeric_limits<int>::min() &&
                                                value.get<int64_t>() <= std::numeric_limits<int>::max()
                                          : false;
  if (!fits) {
    error = value.is_number_integer() ? "the number " + Short(value) + " is out of range" : Found("an integer", value);
    return false;
  }
  out = value.get<int>();
  return true;
}

bool JsonText::ReadFloat(const Json& value, float& out, std::string& error) {
  if (!value.is_number()) {
    error = Found("a number", value);
    return false;
  }
  double number = value.get<double>();
  // Written as a negated <= so that NaN fails too. 1e39 is a valid double but lies above the float
  // maximum of about 3.4e38.
  if (!(std::abs(number) <= std::numeric_limits<float>::max())) {
    error = "the number " + Short(value) + " is out of range";
    return false;
  }
  out = static_cast<float>(number);
  return true;
}

bool JsonText::ReadString(const Json& value, std::string& out, std::string& error) {
  if (!value.is_string()) {
    error = Found("a string", value);
    return false;
  }
  out = value.get<std::string>();
  return true;
}

}  // namespace engine
