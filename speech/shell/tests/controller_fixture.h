// A main window on the fake engine, with a fake clock and random numbers, whose later-built tick
// steps (recognition, chat bot, clipboard, the end of a play-over sound) are recorded,
// most of them instead of run.
// The speech timer is stopped, so only the test runs the tick.
#pragma once

#include <core/clock.h>
#include <core/random.h>
#include <gtest/gtest.h>
#include <sapi/engine.h>
#include <sapi4/fake_engine_control.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "shell/form1.h"
#include "shell/tests/speech_controller_test_access.h"
#include "voices/tests/voice_engines_test_access.h"

// The listening port of the tick, recording its calls instead of listening.
class RecordingListening : public ListeningPort {
 public:
  std::vector<QString> calls;
  int32_t grammarResult = 1;
  // What the tick's dictation step finds.
  enum class Dictation { Off, Listening, Paused } dictation = Dictation::Off;

  int32_t LoadKeywordGrammar(QStringList& keywords) override {
    calls.push_back("LoadKeywordGrammar " + keywords.join(','));
    return grammarResult;
  }
  void PauseRecognition() override { calls.push_back("PauseRecognition"); }
  void ResumeDictation() override { calls.push_back("ResumeDictation"); }
  bool dictationListening() const override { return dictation == Dictation::Listening; }
  bool dictationPaused() const override { return dictation == Dictation::Paused; }
  void PauseKeywordContext() override { calls.push_back("PauseKeywordContext"); }
  void ResumeKeywordContext() override { calls.push_back("ResumeKeywordContext"); }
  // Nothing is recorded here, so no playback comes to its end.
  bool recordingPlaybackFinished() override { return false; }
  void RecordingPlaybackEnded() override {}
};

// The window's companions with a clipboard that the test fills.
class FakeClipboardCompanions : public CompanionsPort {
 public:
  QString clipboard;
  CompanionsPort* windowCompanions = nullptr;  // the window's own, for the rest

  bool clipboardReaderOn() const override { return windowCompanions->clipboardReaderOn(); }
  QString GetClipboardText() override { return clipboard; }
  void idleCharacterTick() override { windowCompanions->idleCharacterTick(); }
};

// Listed first, the recording ports outlive the window's controller that calls them.
class RecordingForm1 : public RecordingListening, public FakeClipboardCompanions, public Form1 {
 public:
  RecordingForm1() {
    windowCompanions = &companions();
    Speech = std::make_unique<SpeechController>(SpeechControllerPorts{
        voices(), editorView(), status(), static_cast<RecordingListening&>(*this),
        static_cast<FakeClipboardCompanions&>(*this), scriptActions(), voices(), renderView(), run()});
    scriptActions().playOverStopped = [this] { calls.push_back("StopPlayOver"); };
  }

  // Calls recorded since the last look, and forgets them.
  std::vector<QString> takeCalls() { return std::exchange(calls, {}); }
};

class ControllerTest : public ::testing::Test {
 protected:
  // The outer limit of a wait for an event; only a fault ever reaches it.
  static constexpr int kGenerousWaitMs = 60000;

  void SetUp() override {
    sapi::selectEngine(sapi::EngineKind::Fake);
    previousClock_ = core::setClock(&clock);
    previousRandom_ = core::setRandom(&random);
    makeForm();
  }

  void TearDown() override {
    dropForm();
    core::setClock(previousClock_);
    core::setRandom(previousRandom_);
  }

  // A fresh main window on the fake main voice.
  void makeForm() {
    dropForm();
    sapi::clearFakeEngineTranscript();
    form = std::make_unique<RecordingForm1>();
    form->controls().TimerSpeech->setEnabled(false);
    voicesVars(form->voices()).Voice = std::make_unique<sapi::SpVoice>();
    // Into a memory stream the voice writes as fast as it synthesises and reports at once.
    voicesVars(form->voices()).Voice->setAudioOutputStream(std::make_shared<sapi::SpMemoryStream>());
    voicesVars(form->voices()).PlayOverVoice = std::make_unique<sapi::SpVoice>();
    form->connectEngineEvents();
    startedStreams_.clear();
    QObject::connect(voicesVars(form->voices()).Voice.get(), &sapi::SpVoice::StartStream, form.get(),
                     [this](long number, qint64) { startedStreams_.insert(number); });
    QObject::connect(voicesVars(form->voices()).Voice.get(), &sapi::SpVoice::EndStream, form.get(),
                     [this](long number, qint64) { startedStreams_.erase(number); });
  }

  void dropForm() {
    if (form && voicesVars(form->voices()).Voice)
      voicesVars(form->voices()).Voice->WaitUntilDone(kGenerousWaitMs);
    form.reset();
  }

  // Switches the window to the older engine's fake control, whose speech lasts until the test
  // finishes it, and whose transcript names every call.
  sapi4::FakeEngineControl& useSapi4() {
    sapi4Engines.engines = {sapi4::FakeEngine{}};
    sapi4Engines.transcript.clear();
    voicesVars(form->voices()).DSS = sapi4Engines.factory()();
    voicesVars(form->voices()).DSS->setInitialized(1);
    voicesVars(form->voices()).SpeechEngine = kEngineSapi4;
    form->connectEngineEvents();
    sapi4Engines.transcript.clear();
    return *sapi4Engines.latest();
  }

  std::vector<std::string> sapi4Calls() { return std::exchange(sapi4Engines.transcript, {}); }

  void tick() { form->TimerSpeech_Timer(); }

  // Waits until the main voice is idle and its events have been handled: every stream that started
  // has ended (a stream's start is posted before the voice is idle, its end just after).
  void finishSpeaking() {
    ASSERT_TRUE(voicesVars(form->voices()).Voice->WaitUntilDone(kGenerousWaitMs));
    QCoreApplication::processEvents();
    QElapsedTimer waited;
    waited.start();
    while (!startedStreams_.empty() && waited.elapsed() < kGenerousWaitMs)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(startedStreams_.empty()) << "a stream that started never ended";
  }

  // The texts the fake engine synthesised, in order, and forgets them.
  std::vector<QString> spokenTexts() {
    finishSpeaking();
    std::vector<QString> texts;
    for (const auto& call : sapi::fakeEngineTranscript()) texts.push_back(call.text);
    sapi::clearFakeEngineTranscript();
    return texts;
  }

  QString statusText() const { return form->controls().StatusBar[1]->caption(); }

  core::FakeClock clock{std::chrono::system_clock::time_point{} + std::chrono::hours(1000)};
  core::FakeRandom random;
  sapi4::FakeEngines sapi4Engines;
  std::unique_ptr<RecordingForm1> form;

 private:
  std::set<long> startedStreams_;  // of the main voice, not yet ended
  core::Clock* previousClock_ = nullptr;
  core::RandomSource* previousRandom_ = nullptr;
};
