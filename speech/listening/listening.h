// Listening: speech recognition (keyword waits for the script, dictation into the editor, the
// choice of recognizer and audio input) and the recording panel (record from the default input,
// play it back, save it and insert its "#PLAY" line). It builds its controls on the main window
// and reaches the rest of the program only through its host. All on the UI thread.
#pragma once

#include <recognition/backend.h>
#include <recognition/grammar.h>
#include <recognition/reco_context.h>

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "controller/controller_ports.h"
#include "listening/recognition_status.h"
#include "listening/recording_session.h"
#include "support/audio_recorder.h"

namespace forms {
class Form;
class CheckBox;
class Frame;
class CommandButton;
class Timer;
class PictureBox;
}  // namespace forms

// What listening needs of the window around it.
class ListeningHost {
 public:
  virtual ~ListeningHost() = default;
  // A keyword wait cannot start: the user learns why.
  virtual void reportListeningProblem(const QString& message) = 0;
  // A keyword (upper case) or "OTHER_WORDS" was heard while a keyword wait listened.
  virtual void keywordHeard(const QString& keyword) = 0;
  // A phrase was dictated.
  virtual void phraseDictated(const QString& phrase) = 0;
  // The recording time for the status bar.
  virtual void showRecordingStatus(const QString& caption) = 0;
  // Where the saved recording's dialog starts ("" for no document), and the "#PLAY" line to
  // insert at the caret's line.
  virtual QString documentPath() const = 0;
  virtual void insertPlayLine(const QString& path) = 0;
};

class Listening : public ListeningPort {
 public:
  Listening(forms::Form& window, ListeningHost& host);
  ~Listening() override;
  Listening(const Listening&) = delete;
  Listening& operator=(const Listening&) = delete;

  // Builds the dictation switch and the recording panel on the window.
  void buildControls();

  // ---- Recognition ---------------------------------------------------------------------------
  // Where recognizers and audio inputs come from: the machine's by default, a fake in tests.
  void setBackend(recognition::Backend& backend) { backend_ = &backend; }
  // Looks for recognizers and audio inputs (start-up); the status tells whether there are any.
  void ListRecognizerDevices();
  void StartDictation();
  void StopRecognition();
  void GetASROptions(std::vector<QString>& Out_ASREngines, int16_t& Out_ASREngineIndex,
                     std::vector<QString>& Out_ASRAudioDevices, int16_t& Out_ASRAudioDeviceIndex) const;
  void SetASROptions(int16_t In_ASREngineIndex, int16_t In_ASRAudioDeviceIndex);
  void ASR_Recognition(const recognition::RecoResult& result);
  void ASR_FalseRecognition(const recognition::RecoResult& result);
  void CheckASR_Click();
  // The recognition options dialog, over the window.
  void menuASROptions_Click();
  const RecognitionStatus& recognitionStatus() const { return recognitionStatus_; }
  const std::vector<QString>& recognizerNames() const { return recognizerNames_; }
  const std::vector<QString>& audioInputNames() const { return audioInputNames_; }
  // The listening context; none while recognition is off.
  const recognition::RecoContext* context() const { return context_.get(); }

  // ListeningPort.
  int32_t LoadKeywordGrammar(QStringList& keywords) override;
  void PauseRecognition() override;
  void ResumeDictation() override;
  bool dictationListening() const override;
  bool dictationPaused() const override;
  void PauseKeywordContext() override;
  void ResumeKeywordContext() override;

  // ---- The recording panel -------------------------------------------------------------------
  forms::CheckBox* CheckASR = nullptr;  // dictation on or off
  forms::Frame* FrameRecord = nullptr;
  forms::Frame* FrameCommandsRec = nullptr;  // its caption names the focused button
  forms::CommandButton* CommandRec = nullptr;
  forms::CommandButton* CommandPlayRec = nullptr;
  forms::CommandButton* CommandInsertRec = nullptr;
  forms::Timer* TimerRecord = nullptr;
  // Hidden pictures: 0 and 1 the blinking record symbol, 2 the resting record button, 3 play, 4 stop.
  forms::PictureBox* ImageSymbol[5] = {};
  AudioRecorder* AudioRecorder1 = nullptr;

  void CommandRec_Click();
  void CommandPlayRec_Click();
  void CommandInsertRec_Click();
  void CommandRec_GotFocus();
  void CommandPlayRec_GotFocus();
  void CommandInsertRec_GotFocus();
  void TimerRecord_Timer();
  // True when playing the recording back has come to its end; ends it.
  bool recordingPlaybackFinished() override;
  void RecordingPlaybackEnded() override;
  // "44 kHz 16 Bit Mono" -> 44000, 16, 1; a name of another shape sets nothing.
  static void ParseAudioFormat(const QString& text, int32_t& Out_SamplesPerSec, int32_t& Out_BitsPerSample,
                               uint8_t& Out_Channels);
  const RecordingSession& recordingSession() const { return recordingSession_; }

 private:
  recognition::Backend& backend();
  // A new context on the chosen recognizer and input, with grammar 0; false (and no context)
  // when any step fails.
  bool createRecoContext();
  void releaseRecoContext();
  int32_t cannotListen(const QString& why);
  // Puts picture `symbol` of ImageSymbol on a button of the panel.
  void setButtonPicture(forms::CommandButton* button, int symbol);

  forms::Form& window_;
  ListeningHost& host_;
  recognition::Backend* backend_ = nullptr;
  std::vector<QString> recognizerNames_;  // empty while recognition is unavailable
  std::vector<QString> audioInputNames_;
  // The listening context and its grammar (owned by the context); in keyword mode also the rule
  // "NomeRegola" and its initial state. None while recognition is off.
  std::unique_ptr<recognition::RecoContext> context_;
  recognition::RecoGrammar* grammar_ = nullptr;
  recognition::GrammarRule* keywordRule_ = nullptr;
  recognition::GrammarState* keywordRuleStart_ = nullptr;
  RecognitionStatus recognitionStatus_;
  RecordingSession recordingSession_;
};
