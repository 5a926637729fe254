// The "#" script of a spoken text: each script line of the line queue is handed here by the tick,
// one line per call, on the UI thread. Flow keywords move `CurrentLine` inside the queue; action
// keywords go to ScriptActions, which the shell implements (and tests fake).
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "controller/line_queue.h"
#include "controller/speech_states.h"

// What the interpreter asks of the speech controller that runs it: the state, what recognition
// heard, and the request a line posts for the next tick.
class ScriptFlow {
 public:
  virtual ~ScriptFlow() = default;

  virtual State speechState() const = 0;
  // The older engine is in use: it has no sounds and no listening.
  virtual bool olderEngineInUse() const = 0;
  virtual QString recognizedText() const = 0;  // upper case; "" while listening
  virtual bool recognitionTimedOut() const = 0;
  virtual void postRequest(Request request) = 0;
};

// The keyword actions, which the main window does (tests fake them). Arguments keep the case in
// which they were written; they are trimmed, except the word lists of the recognition keywords,
// which are handed over as they follow the keyword.
class ScriptActions {
 public:
  virtual ~ScriptActions() = default;

  // Shown to the user when a script cannot go on.
  virtual void scriptError(const QString& message) = 0;
  // Told to the user when a line does nothing because of `why` (the script goes on).
  virtual void scriptLineSkipped(const QString& line, const QString& why) = 0;

  virtual void ScriptVoice(const QString& name) = 0;
  virtual void ScriptPlayOver(const QString& file) = 0;
  virtual void ScriptEndPlayOver() = 0;
  virtual void ScriptPlay(const QString& file) = 0;
  virtual void ScriptBreak() = 0;
  virtual void ScriptWait(const QString& seconds) = 0;
  virtual void ScriptRecognizeWithTimeout(const QString& secondsAndWords) = 0;
  virtual void ScriptRecognize(const QString& words) = 0;
  virtual void ScriptExecute(const QString& commandLine) = 0;
  virtual void ScriptOpen(const QString& file) = 0;
};

class ScriptInterpreter {
 public:
  // Pending CALLs allowed at once; a subroutine that keeps calling itself stops the script here.
  static constexpr int16_t kMaxReturnLines = 32767;

  // `queue` and `currentLine` belong to the controller; on entry `currentLine` is the index of the
  // script line, and the controller adds 1 after the call, so a jump leaves it on the target line.
  ScriptInterpreter(const LineQueue& queue, int32_t& currentLine, ScriptFlow& flow, ScriptActions& actions);

  void ExecuteKeywordLine(const QString& line);
  // True for a script line whose execution leaves the speech and the line order as they are: a
  // comment, a mistyped keyword (skipped), DO or END IF reached in order.
  static bool changesNothing(const QString& line);

  void PushReturnLine(int32_t line);
  void PopReturnLine(int32_t& line);
  void ClearReturnLines();

  const std::vector<int32_t>& ReturnLines() const { return returnLines_; }
  int16_t ReturnLineCount() const { return static_cast<int16_t>(returnLines_.size()); }

 private:
  QString entry(int32_t index) const;
  void loopBack();
  void exitDo();
  void ifRecognized(const QString& words);
  void ifTimeout();
  // The first SUB line named `name` from the current line on; -1 when none follows.
  int32_t findSub(const QString& name) const;
  void reportMissingSub(const QString& name);
  void call(const QString& name);
  void endSub();
  void skipSub();
  void random();
  void endCase();

  const LineQueue& queue_;
  int32_t& currentLine_;
  ScriptFlow& flow_;
  ScriptActions& actions_;
  std::vector<int32_t> returnLines_;
};
