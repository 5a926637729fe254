// The controller tests' main window with scratch folders for the script's files, plus helpers that
// speak a script through the tick to its end.
#pragma once

#include <forms/dialogs.h>

#include <QFile>
#include <deque>

#include "controller_fixture.h"
#include "shell/silence_wav.h"
#include "shell/tests/speech_controller_test_access.h"
#include "support/tests/outside_program_fakes.h"

// The built-in silence sound: a 46-byte header, then its 8-bit samples.
inline constexpr int kSilenceSampleCount = 9492;
inline constexpr int kSilenceWavSize = 9538;

class ScriptTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    useScriptForm();
  }

  // The same window as the controller tests use, with the real script.
  void useScriptForm() {
    dropForm();
    sapi::clearFakeEngineTranscript();
    form = std::make_unique<RecordingForm1>();
    form->controls().TimerSpeech->setEnabled(false);
    voicesVars(form->voices()).Voice = std::make_unique<sapi::SpVoice>();
    output = std::make_shared<sapi::SpMemoryStream>();
    voicesVars(form->voices()).Voice->setAudioOutputStream(output);
    voicesVars(form->voices()).PlayOverVoice = std::make_unique<sapi::SpVoice>();
    form->connectEngineEvents();
  }

  struct Outcome {
    std::vector<QString> spoken;
    std::vector<QString> listens;  // the word lists the tick asked recognition to listen for
    bool finished = false;         // idle, nothing pending, queue emptied
  };

  // Speaks `lines` through the tick to the end. Each keyword wait is answered with the next word
  // of `heard`; an empty word lets the wait run out its time limit.
  Outcome speak(const QStringList& lines, std::deque<QString> heard = {}) {
    controllerVars(*form->Speech).PendingText = lines.join("\r\n");
    controllerVars(*form->Speech).StopLine = SpeechController::kToTheEnd;
    controllerVars(*form->Speech).SpeechRequest = Request::Speak;
    return runToEnd(std::move(heard));
  }

  Outcome runToEnd(std::deque<QString> heard = {}) {
    Outcome outcome;
    bool answered = false;
    for (int i = 0; i < 2000 && !form->isUnloaded(); ++i) {
      if (form->Speech->state() != State::Listening) answered = false;
      if (form->Speech->state() == State::Listening && !answered && !heard.empty()) {
        form->Speech->heard(heard.front());
        heard.pop_front();
        answered = true;
      }
      tick();
      if (form->Speech->state() == State::Speaking) voicesVars(form->voices()).Voice->WaitUntilDone(60000);
      if (form->Speech->state() == State::Idle &&
          controllerVars(*form->Speech).SpeechRequest == Request::None &&
          controllerVars(*form->Speech).LineCount == 0) {
        outcome.finished = true;
        break;
      }
    }
    outcome.spoken = spokenTexts();
    for (const QString& call : form->takeCalls()) {
      if (call.startsWith("LoadKeywordGrammar ")) outcome.listens.push_back(call.mid(19));
    }
    return outcome;
  }

  // A private folder for sound files and fake programs; the temporary folder and the program
  // folder point into it, and the PATH only holds it, so no real outside program is started.
  void useScratchFolders() {
    folder = outside_program_fakes::freshFolder("script folder");
    temp = outside_program_fakes::freshFolder("script temp");
    tempDir_.emplace("TMPDIR", temp);
    programDir_.emplace("ORABEL_PROGRAM_DIR", folder);
    path_.emplace("PATH", folder);
  }

  QString writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(folder + "/" + name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }

  std::shared_ptr<sapi::SpMemoryStream> output;
  QString folder;
  QString temp;

 private:
  std::optional<outside_program_fakes::ScopedEnvironment> tempDir_;
  std::optional<outside_program_fakes::ScopedEnvironment> programDir_;
  std::optional<outside_program_fakes::ScopedEnvironment> path_;
};
