// The main window as the host of the "#" script: the interpreter runs on this window's line queue
// and CurrentLine, and hands every action keyword to the window's Script* members.
#include <forms/dialogs.h>

#include "shell/form1.h"

namespace {

// Adapts Form1 to the ScriptHost interface: the state queries read the window's speech controller
// and engine choice, and each action keyword calls the matching Form1 Script* member. It holds a
// reference to the form, so it must not outlive it; interpreterOf stores it on the form itself.
class MainWindowScriptHost : public ScriptHost {
 public:
  explicit MainWindowScriptHost(Form1& form) : form_(form) {}

  State speechState() const override { return form_.Speech->state(); }
  int16_t speechEngine() const override { return static_cast<int16_t>(form_.SpeechEngine); }
  QString recognizedText() const override { return form_.Speech->recognition().RecognizedText; }
  bool recognitionTimedOut() const override { return form_.Speech->recognitionTimedOut(); }
  void postRequest(Request request) override { form_.Speech->post(request); }
  // Shows the message as an exclamation box with only an OK button, directly rather than through
  // Form1::scriptError.
  void scriptError(const QString& message) override {
    forms::msgBox(message, forms::kMbOkOnly | forms::kMbIconExclamation);
  }

  void voice(const QString& name) override { form_.ScriptVoice(name); }
  void playOver(const QString& file) override { form_.ScriptPlayOver(file); }
  void endPlayOver() override { form_.ScriptEndPlayOver(); }
  void play(const QString& file) override { form_.ScriptPlay(file); }
  void partBreak() override { form_.ScriptBreak(); }
  void wait(const QString& seconds) override { form_.ScriptWait(seconds); }
  void recognizeWithTimeout(const QString& secondsAndWords) override {
    form_.ScriptRecognizeWithTimeout(secondsAndWords);
  }
  void recognize(const QString& words) override { form_.ScriptRecognize(words); }
  void execute(const QString& commandLine) override { form_.ScriptExecute(commandLine); }
  void open(const QString& file) override { form_.ScriptOpen(file); }

 private:
  Form1& form_;
};

// Made on first use, so the window's own construction order does not matter.
ScriptInterpreter& interpreterOf(Form1& form) {
  if (!form.script_) {
    // The host is made before the interpreter, which is handed a reference to it. Both are made
    // only while script_ is null, so every later call reuses the same pair.
    form.scriptHost_ = std::make_unique<MainWindowScriptHost>(form);
    form.script_ = form.Speech->newScriptInterpreter(*form.scriptHost_);
  }
  return *form.script_;
}

}  // namespace

// The first call creates the interpreter through form.Speech, so Speech must already be set by
// then.
const ScriptInterpreter& Form1::Script() {
  return interpreterOf(*this);
}

void Form1::ExecuteKeywordLine(const QString& line) {
  interpreterOf(*this).ExecuteKeywordLine(line);
}

void Form1::PushReturnLine(int32_t& line) {
  interpreterOf(*this).PushReturnLine(line);
}

void Form1::PopReturnLine(int32_t& line) {
  // Pops only when the stack holds a line; on an empty stack `line` keeps the value it came with.
  ScriptInterpreter& script = interpreterOf(*this);
  if (script.ReturnLineCount() > 0) script.PopReturnLine(line);
}

void Form1::ClearReturnLines() {
  interpreterOf(*this).ClearReturnLines();
}
