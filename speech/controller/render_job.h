// A render of a text to audio files: its set-up, one step a tick, and its end. The speech
// controller owns it and runs it from its tick; it owns the output files it writes and lends them
// the voices through the controller's ports. UI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "controller/audio_output_files.h"
#include "controller/controller_ports.h"
#include "controller/render_options.h"
#include "controller/speech_states.h"

class SpeechController;

// Where a render goes. An interactive render asks the user for its output; the others go to
// `outputBase` (its extension added) as `format`.
struct RenderTarget {
  RenderKind kind = RenderKind::Interactive;
  QString outputBase;
  AudioFileType format = AudioFileType::Mp3;
};

class RenderJob : private AudioOutputHost {
 public:
  RenderJob(SpeechController& controller, const SpeechControllerPorts& ports);

  // The target and options of the next render that starts.
  void prepare(const RenderTarget& target, const RenderOptions& options);
  // Starts a render of `text`: the output file, the part folder, the progress window and the
  // first part's file. The controller is State::Rendering when it started, else still idle.
  void setUp(QString text);
  // A render was asked for with nothing to render.
  void cannotStart();
  // Says why the render cannot start (not in a batch, whose closing message names the documents
  // not converted), then cannotStart().
  void refuse(const QString& why, const QString& path);
  // One line rendered into the current part, a part changed, or the end of the render.
  void step();

  // The script's BREAK: the current part ends before the next line.
  void breakPart() { breakRequested_ = true; }
  // Characters spoken into the current part, which decide when a split render changes part.
  void countSpoken(int64_t characters) { partCharCount_ += characters; }

  // Of the render in progress, or of the last one; an aborted batch render turns interactive.
  const RenderTarget& target() const { return target_; }
  int32_t partNumber() const { return partNumber_; }
  int64_t partCharCount() const { return partCharCount_; }
  bool breakRequested() const { return breakRequested_; }

 private:
  // render_setup.cpp
  bool chooseOutput();
  bool enterPartFolder();
  bool makeTempFiles();
  void openFirstPart();
  // render_step.cpp
  bool changePart();
  void renderCurrentLine();
  void end();
  void closePart(int finalSilenceMs);
  void finishOutput(const QString& target);
  void reportFailures();
  void reportWriteFailure();
  QString announcement(int32_t partNumber) const;
  bool abortRequested() const;
  bool sapi4InUse() const { return ports_.renderVoices.usesSapi4(); }

  // What the output files borrow.
  sapi::SpVoice& Voice() override;
  sapi4::EngineControl* Sapi4Engine() override;
  void RestoreAudioOutput() override;
  void ResetPartCharCount() override;
  void RequestAbort() override;
  bool AbortRequested() override;
  void ReportProgress(const QString& message1, const QString& message2, bool grayed) override;
  void SetVolume(int32_t volume) override;
  void SetSpeed(int32_t speed) override;
  void SetPitch(int32_t pitch) override;
  VoiceProsody KnobProsody() override;
  VoiceProsody SelectedVoiceProsody() override;
  int32_t Sapi4VolumeMax() override;
  bool AlwaysSaveAudioWithMaxVolume() override;
  bool ConfigureVoicesIndependently() override;
  Mp3Quality SelectedMp3Quality() override;
  bool RunWithIdlePriority() override;

  SpeechController& controller_;
  SpeechControllerPorts ports_;
  RenderTarget target_;
  RenderOptions options_;
  AudioOutputFiles files_{*this};

  AudioFileType format_ = AudioFileType::Mp3;
  QString outputFile_;     // the output; with splitting, the name inside the part folder
  QString outputFolder_;   // folder of the temporary files, with a trailing "/"
  QString tempWav_;        // the WAV the engine writes for the current part
  QString sapi4LineFile_;  // the older engine's file of the line being rendered
  QString title_;          // the output's name without folder and extension
  int32_t partNumber_ = 0;
  int64_t partCharCount_ = 0;
  bool breakRequested_ = false;
  bool sapi4LineFileOpen_ = false;
  uint8_t progressPercent_ = 0;
  bool abortedAsMp3_ = false;     // an aborted MP3 render keeps what it has as WAV
  bool partWriteFailed_ = false;  // the part's file could not be written whole: the render failed
  QString unwrittenTarget_;       // the output that the failed part was to become
  QStringList failures_;          // parts whose audio could not go where it was asked to
};
