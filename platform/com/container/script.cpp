/*
 * Turns script text into a list of steps, one per line that is neither blank nor a comment, and
 * stops at the first line it cannot parse. parseScript splits the text into lines and hands each
 * kept line to parseLine. parseLine reads the command word and then the operands that command
 * takes. The values given to put and call go through readValue, which reads quoted text, signed
 * integers, true/false or bare names, each of which may carry a leading '&'. On failure the result
 * keeps the steps parsed before that line, together with the error text and the line's number.
 */
#include "script.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <sstream>

namespace container {
namespace {

// The dot lets a dotted name such as "a.b" stay one word.
bool isNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// Reads one value starting at `at` (blanks already skipped); nothing when it is malformed.
std::optional<ScriptValue> readValue(const std::string& line, size_t& at) {
  ScriptValue value;
  // The caller only calls with `at` inside the line, so this read is in range; a lone "&" at the
  // end of the line fails at the next check.
  if (line[at] == '&') {
    value.byReference = true;
    ++at;
  }
  if (at >= line.size()) return std::nullopt;
  if (line[at] == '"') {
    value.kind = ScriptValue::Kind::Text;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
      if (line[at] == '\\' && at + 1 < line.size()) {
        const char escaped = line[++at];
        value.text += escaped == 'n' ? '\n' : escaped;
      } else {
        value.text += line[at];
      }
    }
    if (at >= line.size()) return std::nullopt;  // no closing quote
    ++at;
    return value;
  }
  const size_t start = at;
  // A sign may only open the word, because '+' and '-' are not name characters: "1-2" reads as "1"
  // and then fails at the caller.
  if (line[at] == '-' || line[at] == '+') ++at;
  while (at < line.size() && isNameChar(line[at])) ++at;
  const std::string word = line.substr(start, at - start);
  if (word.empty() || word == "-" || word == "+") return std::nullopt;
  // "-5" becomes an integer, while "5.5" or "5abc" fall through and are rejected below because
  // they do not start with a letter. A number too large for long long makes stoll throw and is
  // refused.
  if (std::isdigit(static_cast<unsigned char>(word.back())) &&
      word.find_first_not_of("+-0123456789") == std::string::npos) {
    try {
      value.integer = std::stoll(word);
    } catch (const std::exception&) {
      return std::nullopt;
    }
    return value;
  }
  if (!std::isalpha(static_cast<unsigned char>(word[0])) && word[0] != '_') return std::nullopt;
  // The match is case-sensitive: "True" is taken as a name.
  if (word == "true" || word == "false") {
    value.kind = ScriptValue::Kind::Boolean;
    value.boolean = word == "true";
  } else {
    value.kind = ScriptValue::Kind::Name;
    value.text = word;
  }
  return value;
}

void skipBlanks(const std::string& line, size_t& at) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
}

std::string readWord(const std::string& line, size_t& at) {
  skipBlanks(line, at);
  const size_t start = at;
  while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
  return line.substr(start, at - start);
}

// Only unsigned digits are accepted, and at most nine of them, so stoi cannot overflow (999999999
// < 2^31-1).
std::optional<int> readMilliseconds(const std::string& line, size_t& at) {
  const std::string word = readWord(line, at);
  if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 9)
    return std::nullopt;
  return std::stoi(word);
}

// Parses one line into a step; the error text when it cannot.
std::optional<std::string> parseLine(const std::string& line, ScriptStep& step) {
  size_t at = 0;
  const std::string command = readWord(line, at);
  static const std::pair<const char*, ScriptStep::Kind> commands[] = {
      {"put", ScriptStep::Kind::Put},         {"get", ScriptStep::Kind::Get},
      {"call", ScriptStep::Kind::Call},       {"wait", ScriptStep::Kind::Wait},
      {"pump", ScriptStep::Kind::Pump},       {"save", ScriptStep::Kind::Save},
      {"load", ScriptStep::Kind::Load},       {"use", ScriptStep::Kind::Use},
      {"release", ScriptStep::Kind::Release}, {"cd", ScriptStep::Kind::Folder}};
  bool known = false;
  for (auto [word, kind] : commands) {
    // The comma sets both the kind and the flag; the match is exact, so "Put" is an unknown
    // command.
    if (command == word) step.kind = kind, known = true;
  }
  if (!known) return "unknown command \"" + command + "\"";
  if (step.kind == ScriptStep::Kind::Pump) {
    auto ms = readMilliseconds(line, at);
    if (!ms) return std::string("pump needs a time in milliseconds");
    step.milliseconds = *ms;
  } else if (step.kind == ScriptStep::Kind::Save || step.kind == ScriptStep::Kind::Load ||
             step.kind == ScriptStep::Kind::Folder) {
    // A file or folder name is the rest of the line, blanks included.
    skipBlanks(line, at);
    // Blanks inside the name are kept and trailing ones dropped: "save  my file.txt " gives "my
    // file.txt".
    step.name = line.substr(at, line.find_last_not_of(" \t") + 1 - at);
    // Moving to the end lets the trailing-text check below pass.
    at = line.size();
    if (step.name.empty())
      return (step.kind == ScriptStep::Kind::Folder ? "a folder is missing after "
                                                    : "a file is missing after ") +
             command;
  } else {
    step.name = readWord(line, at);
    if (step.name.empty()) return "a name is missing after " + command;
  }
  // The time is optional, and kDefaultWaitMs applies when it is left out.
  if (step.kind == ScriptStep::Kind::Wait) {
    step.milliseconds = kDefaultWaitMs;
    skipBlanks(line, at);
    if (at < line.size()) {
      auto ms = readMilliseconds(line, at);
      if (!ms) return std::string("wait takes an event and a time in milliseconds");
      step.milliseconds = *ms;
    }
  }
  if (step.kind == ScriptStep::Kind::Put || step.kind == ScriptStep::Kind::Call) {
    for (skipBlanks(line, at); at < line.size(); skipBlanks(line, at)) {
      const size_t column = at + 1;
      auto value = readValue(line, at);
      // A value must end at a blank or at the end of the line, so "\"a\"b" fails here.
      if (!value || (at < line.size() && line[at] != ' ' && line[at] != '\t'))
        return std::string("a value cannot be read at column ") + std::to_string(at + 1);
      // Integers go to the object as 32-bit values: a wider one would arrive cut.
      if (value->kind == ScriptValue::Kind::Integer &&
          (value->integer < std::numeric_limits<int32_t>::min() ||
           value->integer > std::numeric_limits<int32_t>::max()))
        return "the number at column " + std::to_string(column) + " does not fit in 32 bits";
      step.arguments.push_back(*value);
    }
    // A call may take any number of values, none included.
    if (step.kind == ScriptStep::Kind::Put && step.arguments.size() != 1)
      return std::string("put takes one value");
  }
  skipBlanks(line, at);
  // Catches extra words, as in "get x y" or "pump 10 20".
  if (at < line.size()) return "unexpected text after " + command;
  return std::nullopt;
}

}  // namespace

ParsedScript parseScript(const std::string& text) {
  ParsedScript script;
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    // Every line is counted, skipped ones too, so step.line and errorLine match the line numbers
    // of the text.
    ++number;
    // Dropping the '\r' lets CRLF text parse the same as LF text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = 0;
    skipBlanks(line, first);
    // '#' starts a comment only as the first non-blank character; later on a line it is plain
    // text.
    if (first == line.size() || line[first] == '#') continue;
    ScriptStep step;
    step.line = number;
    if (auto error = parseLine(line, step)) {
      script.errorLine = number;
      script.error = *error;
      return script;
    }
    script.steps.push_back(std::move(step));
  }
  return script;
}

}  // namespace container
