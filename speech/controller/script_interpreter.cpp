#include "controller/script_interpreter.h"

#include <core/random.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "support/multi_lang.h"
#include "support/trim_blanks.h"

namespace {

// Keywords match in any case as a prefix of the trimmed line; no separator is needed after them.
bool isKeyword(const QString& line, QLatin1StringView keyword) {
  return line.startsWith(QLatin1Char('#')) &&
         QStringView(line).mid(1).startsWith(keyword, Qt::CaseInsensitive);
}

QString argumentOf(const QString& line, QLatin1StringView keyword) {
  return trimBlanks(line.mid(1 + keyword.size()));
}

bool sameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Every keyword, END RANDOM (a target only) included.
constexpr const char* kKeywords[] = {
    "VOICE",   "PLAYOVER", "ENDPLAYOVER", "PLAY",          "BREAK",      "WAIT", "RECOGNIZE", "DO",
    "LOOP",    "EXIT DO",  "END IF",      "IF RECOGNIZED", "IF TIMEOUT", "CALL", "END SUB",   "SUB",
    "EXECUTE", "CLOSE",    "RANDOM",      "CASE",          "STOP",       "OPEN", "END RANDOM"};

// A line of "#" and a word that is no keyword: most likely a mistyped one. "#" followed by a
// blank or a sign is a comment.
bool isUnknownKeyword(const QString& line) {
  if (line.size() < 2 || !line[1].isLetter()) return false;
  for (const char* keyword : kKeywords)
    if (isKeyword(line, QLatin1StringView(keyword))) return false;
  return true;
}

}  // namespace

ScriptInterpreter::ScriptInterpreter(const LineQueue& queue, int32_t& currentLine, ScriptFlow& flow,
                                     ScriptActions& actions)
    : queue_(queue), currentLine_(currentLine), flow_(flow), actions_(actions) {}

QString ScriptInterpreter::entry(int32_t index) const {
  return trimBlanks(queue_.Lines[index]);
}

void ScriptInterpreter::ExecuteKeywordLine(const QString& rawLine) {
  using L = QLatin1StringView;
  const QString line = trimBlanks(rawLine);
  const bool sapi4 = flow_.olderEngineInUse();
  const bool rendering = flow_.speechState() == State::Rendering;
  if (isUnknownKeyword(line))
    return actions_.scriptLineSkipped(line, MultiLang::Translatable("no such keyword"));

  // Longer keywords stand before their prefixes (PLAYOVER before PLAY).
  // The voice name starts after one separator character, whatever that character is.
  if (isKeyword(line, L("VOICE"))) return actions_.ScriptVoice(trimBlanks(line.mid(7)));
  if (isKeyword(line, L("PLAYOVER"))) {
    if (!rendering && !sapi4) actions_.ScriptPlayOver(argumentOf(line, L("PLAYOVER")));
    return;
  }
  if (isKeyword(line, L("ENDPLAYOVER"))) {
    if (!rendering && !sapi4) actions_.ScriptEndPlayOver();
    return;
  }
  if (isKeyword(line, L("PLAY"))) {
    if (!sapi4) actions_.ScriptPlay(argumentOf(line, L("PLAY")));
    return;
  }
  if (isKeyword(line, L("BREAK"))) return actions_.ScriptBreak();
  if (isKeyword(line, L("WAIT"))) return actions_.ScriptWait(argumentOf(line, L("WAIT")));

  // A rendered text is rendered where it stands: every branch, case and subroutine body once. A
  // CALL that a read-aloud could not follow is still told, so a render finds the mistake too.
  if (rendering) {
    if (isKeyword(line, L("CALL"))) {
      const QString name = argumentOf(line, L("CALL"));
      if (findSub(name) < 0) reportMissingSub(name);
    }
    return;
  }

  if (isKeyword(line, L("RECOGNIZE_WITH_TIMEOUT"))) {
    if (!sapi4) actions_.ScriptRecognizeWithTimeout(line.mid(23));
    return;
  }
  if (isKeyword(line, L("RECOGNIZE"))) {
    if (!sapi4) actions_.ScriptRecognize(line.mid(10));
    return;
  }
  if (isKeyword(line, L("DO"))) return;
  if (isKeyword(line, L("LOOP"))) return loopBack();
  if (isKeyword(line, L("EXIT DO"))) return exitDo();
  if (isKeyword(line, L("END IF"))) return;
  if (isKeyword(line, L("IF RECOGNIZED"))) {
    if (!sapi4) ifRecognized(argumentOf(line, L("IF RECOGNIZED")));
    return;
  }
  if (isKeyword(line, L("IF TIMEOUT"))) {
    if (!sapi4) ifTimeout();
    return;
  }
  if (isKeyword(line, L("CALL"))) return call(argumentOf(line, L("CALL")));
  if (isKeyword(line, L("END SUB"))) return endSub();
  if (isKeyword(line, L("SUB"))) return skipSub();
  if (isKeyword(line, L("EXECUTE"))) return actions_.ScriptExecute(argumentOf(line, L("EXECUTE")));
  if (isKeyword(line, L("CLOSE"))) return flow_.postRequest(Request::Close);
  if (isKeyword(line, L("RANDOM"))) return random();
  if (isKeyword(line, L("CASE"))) return endCase();
  if (isKeyword(line, L("STOP"))) return flow_.postRequest(Request::Stop);
  if (isKeyword(line, L("OPEN"))) return actions_.ScriptOpen(argumentOf(line, L("OPEN")));
  // Anything else is a comment.
}

bool ScriptInterpreter::changesNothing(const QString& rawLine) {
  using L = QLatin1StringView;
  const QString line = trimBlanks(rawLine);
  if (isUnknownKeyword(line)) return true;
  if (isKeyword(line, L("END IF"))) return true;
  // DO alone: not a prefix of another keyword's line.
  if (isKeyword(line, L("DO"))) return true;
  return std::none_of(std::begin(kKeywords), std::end(kKeywords),
                      [&](const char* keyword) { return isKeyword(line, QLatin1StringView(keyword)); });
}

void ScriptInterpreter::loopBack() {
  int32_t depth = 0;
  for (int32_t i = currentLine_; i >= 0; --i) {
    const QString s = entry(i);
    if (isKeyword(s, QLatin1StringView("LOOP"))) {
      ++depth;
    } else if (isKeyword(s, QLatin1StringView("DO"))) {
      if (depth == 1) {
        currentLine_ = i;
        return;
      }
      --depth;
    }
  }
}

void ScriptInterpreter::exitDo() {
  int32_t depth = 0;
  for (int32_t i = currentLine_; i < queue_.LineCount; ++i) {
    const QString s = entry(i);
    if (isKeyword(s, QLatin1StringView("DO"))) {
      ++depth;
    } else if (isKeyword(s, QLatin1StringView("LOOP"))) {
      if (depth == 0) {
        currentLine_ = i;
        return;
      }
      --depth;
    }
  }
}

// Skips forward to the END IF of the block opened at the current line. Only IF RECOGNIZED lines open
// a level; `closingDepth` is 1 when the current line is one of them and counts itself.
static int32_t findEndIf(const LineQueue& queue, int32_t from, int32_t closingDepth) {
  int32_t depth = 0;
  for (int32_t i = from; i < queue.LineCount; ++i) {
    const QString s = trimBlanks(queue.Lines[i]);
    if (isKeyword(s, QLatin1StringView("IF RECOGNIZED"))) {
      ++depth;
    } else if (isKeyword(s, QLatin1StringView("END IF"))) {
      if (depth == closingDepth) return i;
      --depth;
    }
  }
  return -1;
}

void ScriptInterpreter::ifRecognized(const QString& words) {
  const QString recognized = flow_.recognizedText();
  for (const QString& word : words.split(QLatin1Char(','))) {
    if (sameName(trimBlanks(word), recognized)) return;
  }
  const int32_t target = findEndIf(queue_, currentLine_, 1);
  if (target >= 0) currentLine_ = target;
}

void ScriptInterpreter::ifTimeout() {
  if (flow_.recognitionTimedOut()) return;
  const int32_t target = findEndIf(queue_, currentLine_, 0);
  if (target >= 0) currentLine_ = target;
}

int32_t ScriptInterpreter::findSub(const QString& name) const {
  for (int32_t i = currentLine_; i < queue_.LineCount; ++i) {
    const QString s = entry(i);
    if (isKeyword(s, QLatin1StringView("SUB")) && sameName(argumentOf(s, QLatin1StringView("SUB")), name))
      return i;
  }
  return -1;
}

void ScriptInterpreter::reportMissingSub(const QString& name) {
  actions_.scriptLineSkipped(QStringLiteral("#CALL ") + name,
                             MultiLang::Translatable("no #SUB of this name follows"));
}

void ScriptInterpreter::call(const QString& name) {
  const int32_t sub = findSub(name);
  if (sub < 0) return reportMissingSub(name);
  if (ReturnLineCount() >= kMaxReturnLines) {
    actions_.scriptError(MultiLang::TranslateText(
                             QStringLiteral("Too many nested #CALL lines (more than %1): the script stops."))
                             .arg(kMaxReturnLines));
    flow_.postRequest(Request::Stop);
    return;
  }
  PushReturnLine(currentLine_);
  currentLine_ = sub;
}

void ScriptInterpreter::endSub() {
  if (!returnLines_.empty()) PopReturnLine(currentLine_);
}

void ScriptInterpreter::skipSub() {
  for (int32_t i = currentLine_; i < queue_.LineCount; ++i) {
    if (isKeyword(entry(i), QLatin1StringView("END SUB"))) {
      currentLine_ = i;
      return;
    }
  }
}

void ScriptInterpreter::random() {
  using L = QLatin1StringView;
  // First scan: count the cases of this RANDOM, nested RANDOM blocks left out.
  int32_t depth = 0;
  int32_t cases = 0;
  bool closed = false;
  for (int32_t i = currentLine_; i < queue_.LineCount && !closed; ++i) {
    const QString s = entry(i);
    if (isKeyword(s, L("END RANDOM"))) {
      if (depth == 1)
        closed = true;
      else
        --depth;
    } else if (isKeyword(s, L("RANDOM"))) {
      ++depth;
    } else if (isKeyword(s, L("CASE")) && depth == 1) {
      ++cases;
    }
  }
  if (!closed) return;

  // Single precision as the program always drew; a number just below 1 could round up to N + 1,
  // which would skip every case, so the draw is kept within the cases.
  const float drawn = static_cast<float>(cases) * static_cast<float>(core::random().next()) + 1.0f;
  int32_t chosen = static_cast<int32_t>(std::floor(drawn));
  if (cases > 0 && chosen > cases) chosen = cases;

  depth = 0;
  int32_t caseNumber = 0;
  for (int32_t i = currentLine_; i < queue_.LineCount; ++i) {
    const QString s = entry(i);
    if (isKeyword(s, L("END RANDOM"))) {
      if (depth == 1) {
        currentLine_ = i;
        return;
      }
      --depth;
    } else if (isKeyword(s, L("RANDOM"))) {
      ++depth;
    } else if (isKeyword(s, L("CASE")) && depth == 1) {
      if (++caseNumber == chosen) {
        currentLine_ = i;
        return;
      }
    }
  }
}

void ScriptInterpreter::endCase() {
  int32_t depth = 0;
  for (int32_t i = currentLine_; i < queue_.LineCount; ++i) {
    const QString s = entry(i);
    if (isKeyword(s, QLatin1StringView("END RANDOM"))) {
      if (depth == 0) {
        currentLine_ = i;
        return;
      }
      --depth;
    } else if (isKeyword(s, QLatin1StringView("RANDOM"))) {
      ++depth;
    }
  }
}

void ScriptInterpreter::PushReturnLine(int32_t line) {
  returnLines_.push_back(line);
}

void ScriptInterpreter::PopReturnLine(int32_t& line) {
  line = returnLines_.back();
  returnLines_.pop_back();
  if (returnLines_.empty()) returnLines_.shrink_to_fit();
}

void ScriptInterpreter::ClearReturnLines() {
  returnLines_.clear();
  returnLines_.shrink_to_fit();
}
