// The engines as the speech controller's tick and speak calls use them: which engine speaks,
// handing it text, cutting it off, pausing and resuming it, its running state and its failures.
#include <sapi/engine.h>

#include <QCoreApplication>
#include <QPointer>

#include "support/multi_lang.h"
#include "voices/voice_engines.h"

namespace {

bool voiceIsDone(const std::unique_ptr<sapi::SpVoice>& voice) {
  return !voice || voice->Status().RunningState == sapi::SRSEDone;
}

// A running state for the older engine while paused: neither done nor speaking.
constexpr long kSapi4PausedRunningState = 3;

// While a stream is waited for, the window's events are let through this often; the stream's end
// ends the wait at once.
constexpr long kEventsEveryMs = 50;

}  // namespace

SpeakingEngine VoiceEngines::speakingEngine() const {
  if (olderEngineInUse()) return SpeakingEngine::OlderEngine;
  return vars_.Voice ? SpeakingEngine::MainVoice : SpeakingEngine::None;
}

long VoiceEngines::speakOnMainVoice(const QString& text, long flags) {
  return vars_.Voice ? vars_.Voice->Speak(text, flags) : 0;
}

long VoiceEngines::speakOnMainVoiceAndWait(const QString& text, long flags,
                                           const std::function<bool()>& giveUp) {
  if (!vars_.Voice) return 0;
  // The voice's own thread speaks the stream; this one handles the window's events meanwhile, in
  // batches, as a stream's events come in hundreds. The voice may be replaced by what the events
  // do: its stream then went with it.
  const QPointer<sapi::SpVoice> voice(vars_.Voice.get());
  const long stream = voice->Speak(text, flags | sapi::SVSFlagsAsync);
  bool cut = false;
  while (stream > 0 && !voice->StreamDone(stream) && !voice->WaitUntilDone(kEventsEveryMs)) {
    QCoreApplication::processEvents();
    if (!voice) break;
    if (!cut && giveUp()) {
      // A purge alone; it returns once the stream has let go of the engine's worker.
      cut = true;
      voice->Speak(QString(), sapi::SVSFPurgeBeforeSpeak);
    }
  }
  return stream;
}

void VoiceEngines::expectOnMainVoice(const std::vector<sapi::ExpectedSpeak>& calls) {
  if (vars_.Voice) vars_.Voice->expectSpeaks(calls);
}

void VoiceEngines::speakOnOlderEngine(const QString& text) {
  if (olderEngineSpeaking()) PurgeSpeech();
  if (vars_.DSS) vars_.DSS->speak(text.toStdString());
}

void VoiceEngines::PurgeSpeech() {
  if (olderEngineInUse()) {
    if (vars_.DSS) vars_.DSS->stop();
    return;
  }
  if (vars_.Voice) vars_.Voice->Speak(QStringLiteral(" "), sapi::SVSFPurgeBeforeSpeak);
}

int32_t VoiceEngines::sliderPitch() const {
  return vars_.CurrentPitch;
}

void VoiceEngines::pauseEngines() {
  if (olderEngineInUse()) {
    if (vars_.DSS) vars_.DSS->pause();
    vars_.Sapi4Paused = true;
  } else {
    if (vars_.Voice) vars_.Voice->Pause();
    if (vars_.PlayOverVoice) vars_.PlayOverVoice->Pause();
  }
}

void VoiceEngines::resumeEngines() {
  if (olderEngineInUse()) {
    if (vars_.DSS) vars_.DSS->resume();
    vars_.Sapi4Paused = false;
  } else {
    if (vars_.Voice) vars_.Voice->Resume();
    if (vars_.PlayOverVoice) vars_.PlayOverVoice->Resume();
  }
}

long VoiceEngines::engineRunningState() const {
  if (olderEngineInUse()) {
    if (olderEngineSpeaking()) return sapi::SRSEIsSpeaking;
    return vars_.Sapi4Paused ? kSapi4PausedRunningState : sapi::SRSEDone;
  }
  return vars_.Voice ? vars_.Voice->Status().RunningState : sapi::SRSEDone;
}

bool VoiceEngines::mainVoiceDone() const {
  return voiceIsDone(vars_.Voice);
}

bool VoiceEngines::playOverVoiceDone() const {
  return voiceIsDone(vars_.PlayOverVoice);
}

FailedStream VoiceEngines::takeFailedStream() {
  if (!vars_.Voice) return {};
  const sapi::SpVoiceStatus status = vars_.Voice->Status();
  if (status.LastFailedStream <= vars_.ReportedFailedStream) return {};
  vars_.ReportedFailedStream = status.LastFailedStream;
  if (status.LastResult == sapi::kEFileNotFound) {
    view_.reportVoiceProblem(
        MultiLang::TranslateText(QStringLiteral("the speech engine's worker program is missing:")) +
        QStringLiteral(" ") + QString::fromStdString(sapi::engineWorkerProgram().string()));
    return {{}, true, true};
  }
  if (status.LastResult == sapi::kEOutOfMemory) {
    view_.reportVoiceProblem(MultiLang::TranslateText(
        QStringLiteral("the voice could not speak: the system gave no thread for it (is the limit of "
                       "processes or threads reached?)")));
    return {{}, true, true};
  }
  if (status.LastResult != sapi::SPERR_UNSUPPORTED_LANG) return {{}, true};
  QString name = status.LastFailedVoice;
  name.replace('_', ' ');
  view_.reportVoiceProblem(
      name + QStringLiteral(": ") +
      MultiLang::TranslateText(QStringLiteral("the speech engine cannot set this voice")));
  return {name, false};
}
