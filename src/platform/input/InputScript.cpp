/*
 * Turns the text of an input script into a list of timed events. Loading reads the whole file and
 * hands it to the parser, which cuts each line at its comment mark, splits it into words, reads
 * the time from the first word and lets the action verb decide how the others are read. The
 * helpers fill one event in place and report failure by a bool or an error text, so logging
 * happens only in the two public functions. The words are views into the current line, and the
 * event copies what it keeps before the next line is read.
 */
#include "platform/input/InputScript.h"

#include <spdlog/spdlog.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace engine {

namespace {

using Action = InputScriptEvent::Action;

std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    size_t end = at;
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
    // Trailing blanks leave end equal to at, so without this test the list would gain an empty
    // word and the word counts checked later would be off.
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// A finite number that a float can hold (positions and tilt are kept as floats).
bool ParseNumber(std::string_view word, double& out) {
  auto result = std::from_chars(word.data(), word.data() + word.size(), out);
  // The whole word must be consumed, so "12px" fails. The range test also turns away "inf" and
  // "nan", since a comparison with NaN is false, as well as "1e39", which fits a double but not a
  // float.
  return result.ec == std::errc() && result.ptr == word.data() + word.size() &&
         std::abs(out) <= std::numeric_limits<float>::max();
}

bool ParseInt(std::string_view word, int& out) {
  auto result = std::from_chars(word.data(), word.data() + word.size(), out);
  return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

bool ParseTime(std::string_view word, InputScriptEvent& event) {
  if (word.empty()) return false;
  // The suffix picks the clock: "90f" sets byFrame and frame 90, while "1.5s" and "1.5" both set
  // seconds to 1.5. A lone "f" leaves no digits and fails in ParseInt.
  if (word.back() == 'f') {
    int frame = 0;
    if (!ParseInt(word.substr(0, word.size() - 1), frame) || frame < 0) return false;
    event.byFrame = true;
    event.frame = static_cast<uint64_t>(frame);
    return true;
  }
  if (word.back() == 's') word.remove_suffix(1);
  return ParseNumber(word, event.seconds) && event.seconds >= 0;
}

// Reads the numbers after the action words into button (when wanted) and values.
bool ParseArguments(const std::vector<std::string_view>& words, size_t first, bool withButton, int numbers,
                    InputScriptEvent& event) {
  // The count must match exactly, which also keeps the indexing below in range. For "5.0 tap 0
  // 1180 640", first is 2, so 2 + 1 + 2 = 5 words. numbers may be at most 3, the size of values.
  size_t expected = first + (withButton ? 1 : 0) + static_cast<size_t>(numbers);
  if (words.size() != expected) return false;
  size_t at = first;
  if (withButton && !ParseInt(words[at++], event.button)) return false;
  for (int i = 0; i < numbers; ++i) {
    double value = 0;
    if (!ParseNumber(words[at++], value)) return false;
    event.values[i] = static_cast<float>(value);
  }
  return true;
}

// Fills the action part of one line; returns an error text or "" when it is fine.
std::string ParseAction(const std::vector<std::string_view>& words, std::string_view rawLine, InputScriptEvent& event) {
  // Needs at least two words; Parse checks this before calling.
  std::string_view verb = words[1];
  auto sub = words.size() > 2 ? words[2] : std::string_view();
  if (verb == "key") {
    if (words.size() != 4) return "expected: key down|up|press NAME";
    if (sub == "down")
      event.action = Action::KeyDown;
    else if (sub == "up")
      event.action = Action::KeyUp;
    else if (sub == "press")
      event.action = Action::KeyPress;
    else
      return "expected down, up or press after \"key\"";
    auto key = ParseKey(words[3]);
    if (!key) return "unknown key \"" + std::string(words[3]) + "\"";
    event.key = *key;
    return "";
  }
  if (verb == "mouse") {
    if (sub == "move") {
      event.action = Action::MouseMove;
      return ParseArguments(words, 3, false, 2, event) ? "" : "expected: mouse move X Y";
    }
    if (sub == "down")
      event.action = Action::MouseDown;
    else if (sub == "up")
      event.action = Action::MouseUp;
    else
      return "expected down, up or move after \"mouse\"";
    if (!ParseArguments(words, 3, true, 2, event)) return "expected: mouse down|up BUTTON X Y";
    if (event.button < 0 || event.button > 2) return "mouse button must be 0, 1 or 2";
    return "";
  }
  if (verb == "click") {
    event.action = Action::Click;
    return ParseArguments(words, 2, false, 2, event) ? "" : "expected: click X Y";
  }
  if (verb == "touch") {
    if (sub == "down")
      event.action = Action::TouchDown;
    else if (sub == "move")
      event.action = Action::TouchMove;
    else if (sub == "up")
      event.action = Action::TouchUp;
    else
      return "expected down, move or up after \"touch\"";
    return ParseArguments(words, 3, true, 2, event) ? "" : "expected: touch down|move|up FINGER X Y";
  }
  if (verb == "tap") {
    event.action = Action::Tap;
    return ParseArguments(words, 2, true, 2, event) ? "" : "expected: tap FINGER X Y";
  }
  if (verb == "tilt") {
    event.action = Action::Tilt;
    return ParseArguments(words, 2, false, 3, event) ? "" : "expected: tilt X Y Z";
  }
  if (verb == "text") {
    event.action = Action::Text;
    // The first "text" in the line is the verb, because the time before it has already parsed as a
    // number. Taking the rest from the raw line rather than from words keeps the spacing inside
    // the typed text.
    size_t at = rawLine.find("text");
    std::string_view rest = rawLine.substr(at + 4);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
    if (rest.empty()) return "expected: text WORDS";
    event.text = std::string(rest);
    return "";
  }
  return "unknown action \"" + std::string(verb) + "\"";
}

}  // namespace

InputScript InputScript::Parse(std::string_view text, std::string_view sourceName) {
  InputScript script;
  std::istringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Counted before blank lines are skipped, so reported numbers match the file.
    ++number;
    std::string_view content = line;
    // The cut applies to every action, so typed text cannot contain '#'.
    if (auto hash = content.find('#'); hash != std::string_view::npos) content = content.substr(0, hash);
    auto words = SplitWords(content);
    if (words.empty()) continue;
    InputScriptEvent event;
    event.line = number;
    std::string error;
    if (words.size() < 2 || !ParseTime(words[0], event)) {
      error = "expected a time (seconds like 1.5 or a frame like 90f) and an action";
    } else {
      error = ParseAction(words, content, event);
    }
    if (!error.empty()) {
      spdlog::error("Input script {} line {}: {}", sourceName, number, error);
      continue;
    }
    // Events stay in file order; nothing here sorts them by time.
    script.events.push_back(std::move(event));
  }
  return script;
}

std::optional<InputScript> InputScript::Load(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  // Only a file that cannot be opened gives nullopt. An empty file, or one with nothing but bad
  // lines, still gives a script, with no events.
  if (!file) {
    spdlog::error("Input script {} cannot be read", path.string());
    return std::nullopt;
  }
  std::ostringstream content;
  content << file.rdbuf();
  return Parse(content.str(), path.string());
}

}  // namespace engine
