// The main window's side of the speech controller's tick and speak calls: the engines, the
// clipboard reader's switch, the script's sounds and the speech timer, as the controller's ports.
// UI thread only.
#include "shell/form1.h"

namespace {

bool voiceIsDone(const std::unique_ptr<sapi::SpVoice>& voice) {
  return !voice || voice->Status().RunningState == sapi::SRSEDone;
}

// A running state for the older engine while paused: neither done nor speaking.
constexpr long kSapi4PausedRunningState = 3;

}  // namespace

void Form1::TimerSpeech_Timer() {
  Speech->tick();
}

SpeakingEngine Form1::speakingEngine() const {
  if (SpeechEngine == kEngineSapi4) return SpeakingEngine::OlderEngine;
  return Voice ? SpeakingEngine::MainVoice : SpeakingEngine::None;
}

void Form1::speakOnMainVoice(const QString& text, long flags) {
  if (Voice) Voice->Speak(text, flags);
}

void Form1::speakOnOlderEngine(const QString& text) {
  if (sapi4Speaking()) PurgeSpeech();
  if (DSS) DSS->speak(text.toStdString());
}

void Form1::PurgeSpeech() {
  if (SpeechEngine == kEngineSapi4) {
    if (DSS) DSS->stop();
    return;
  }
  if (Voice) Voice->Speak(QStringLiteral(" "), sapi::SVSFPurgeBeforeSpeak);
}

int32_t Form1::sliderPitch() const {
  return CurrentPitch;
}

void Form1::pauseEngines() {
  if (SpeechEngine == kEngineSapi4) {
    if (DSS) DSS->pause();
    Sapi4Paused = true;
  } else {
    if (Voice) Voice->Pause();
    if (PlayOverVoice) PlayOverVoice->Pause();
  }
}

void Form1::resumeEngines() {
  if (SpeechEngine == kEngineSapi4) {
    if (DSS) DSS->resume();
    Sapi4Paused = false;
  } else {
    if (Voice) Voice->Resume();
    if (PlayOverVoice) PlayOverVoice->Resume();
  }
}

long Form1::engineRunningState() const {
  if (SpeechEngine == kEngineSapi4) {
    if (sapi4Speaking()) return sapi::SRSEIsSpeaking;
    return Sapi4Paused ? kSapi4PausedRunningState : sapi::SRSEDone;
  }
  return Voice ? Voice->Status().RunningState : sapi::SRSEDone;
}

bool Form1::mainVoiceDone() const {
  return voiceIsDone(Voice);
}

bool Form1::playOverVoiceDone() const {
  return voiceIsDone(PlayOverVoice);
}

bool Form1::clipboardReaderOn() const {
  return CheckGetClipboard->value() == 1;
}

bool Form1::playSoundActive() const {
  return PlaySound.active();
}

// The script's PLAY sound has ended, or speaking was stopped.
void Form1::EndPlaySound() {
  PlaySound.end();
}

bool Form1::playOverSoundActive() const {
  return PlayOverSound.active();
}
