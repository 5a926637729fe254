// A render of a text to audio files: its set-up, one step a tick, and its end. The speech
// controller owns it and runs it from its tick, and sets its own state from what the job answers;
// the job walks the controller's line queue, speaks through the controller and owns the output
// files it writes, its options and its abort flag. UI thread only.
#pragma once

#include <core/file_lock.h>

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "controller/audio_output_files.h"
#include "controller/controller_ports.h"
#include "controller/line_queue.h"
#include "controller/render_options.h"
#include "controller/speech_states.h"

class ScriptInterpreter;

// Where a render goes. An interactive render asks the user for its output; the others go to
// `outputBase` (its extension added) as `format`.
struct RenderTarget {
  RenderKind kind = RenderKind::Interactive;
  QString outputBase;
  AudioFileType format = AudioFileType::Mp3;
  // The document read from its file, which no output may replace ("" for the editor's text).
  QString document{};
};

// What a render asks of the speech controller's speak calls.
class RenderSpeech {
 public:
  virtual ~RenderSpeech() = default;
  // Speaks `text` into the current output with the tags as they are (a part's announcement);
  // `upcoming` as for speakLineIntoOutput.
  virtual void speakIntoOutput(const QString& text, const QStringList& upcoming) = 0;
  // Speaks a line of the text into the current output, its tags kept or not as the option says.
  // `upcoming` are the lines the render will hand on after it, in order, up to the first that is
  // surely spoken (none after a script line that may change the speech or the order).
  virtual void speakLineIntoOutput(const QString& entry, const QStringList& upcoming) = 0;
  // The render starts from the knobs' prosody, with no tags of earlier texts in force.
  virtual void startFromFreshProsody() = 0;
};

class RenderJob {
 public:
  // Whether the render goes on after a step.
  enum class Step { Continue, Finished };

  // `lines` and `currentLine` are the queue the render walks and its position in it; a render
  // fills them from its text. `script` runs the "#" lines of the queue.
  RenderJob(RenderSpeech& speech, LineQueue& lines, int32_t& currentLine, ScriptInterpreter& script,
            const SpeechControllerPorts& ports);

  // The target and options of the next render that starts.
  void prepare(const RenderTarget& target, const RenderOptions& options);
  // Starts a render of `text`: the output file, the part folder, the progress window and the
  // first part's file. `fileType` is the save dialog's type choice, which the render sets to the
  // type it writes. False when it did not start.
  bool setUp(QString text, AudioFileType& fileType);
  // A render was asked for with nothing to render.
  void cannotStart();
  // Says why the render cannot start (not in a batch, whose closing message names the documents
  // not converted), then cannotStart().
  void refuse(const QString& why, const QString& path);
  // One line rendered into the current part, a part changed, or the end of the render: then
  // Finished, its messages still to be told (reportEnd()).
  Step step();
  // Tells what could not be written where it was asked to, once the controller is idle again.
  void reportEnd();

  // Ends the render at its next step, keeping what it has rendered.
  void abort() {
    abort_ = true;
    files_.dropStreamedEncoding();
  }
  // A line the engine broke down on is missing: the render goes on and fails at its end.
  void lineFailed() { failedLines_ += 1; }
  // A line the engine spoke into the file: only audio with speech in it is worth keeping.
  void lineSpoken() { spokenLines_ += 1; }
  bool abortRequested() const { return abort_; }
  // The script's BREAK: the current part ends before the next line.
  void breakPart() { breakRequested_ = true; }
  // Characters spoken into the current part, which decide when a split render changes part.
  void countSpoken(int64_t characters) { files_.countSpoken(characters); }

  // Of the render in progress, or of the last one; an aborted batch render turns interactive.
  const RenderTarget& target() const { return target_; }
  int32_t partNumber() const { return partNumber_; }
  int64_t partCharCount() const { return files_.spokenCharacters(); }
  bool breakRequested() const { return breakRequested_; }
  // The last render ended with all its audio where it was asked to be.
  bool wroteEverything() const { return wroteEverything_; }

 private:
  // render_setup.cpp
  bool chooseOutputFile(AudioFileType& fileType);
  const char* enterPartFolder();
  bool holdPartFolder(const QString& folder);
  bool takeOverPartFolder(const QString& folder);
  void removeLeftoverTemporaries();
  bool makeTempFiles();
  void openFirstPart();
  // render_step.cpp
  bool changePart();
  void renderCurrentLine();
  // What the render will hand on from the line `from` on (see RenderSpeech::speakLineIntoOutput).
  QStringList upcomingEntries(int32_t from) const;
  // What it will hand on after the current line, `entry`: the next part's announcement when the
  // line fills its part.
  QStringList upcomingAfter(const QString& entry) const;
  // The engine's state is part of the render's sound: from the render's start to its end the
  // engine's processes stay as the last line left them, however long the program was stopped.
  // Meanwhile a termination signal gives up the line being rendered at once, whatever the engine's
  // worker does: the line is cut, and the signal's abort ends the render before its next step.
  void holdVoice(bool held);
  void end();
  // A render that failed or was aborted keeps no part without speech: none before any audio, and
  // none of silence alone (a WAIT line) when the engine spoke no line.
  bool nothingToKeep() const;
  void reportEncodingProgress(const Mp3Encoder::EncodingProgress& progress);
  void closePart(int finalSilenceMs);
  void finishOutput(const QString& target);
  void reportFailures();
  void reportWriteFailure();
  void reportAbort();
  // The start of reportAbort()'s line: why the render did not replace its output.
  QString whyNotWhole() const;
  void tidyPartFolder();
  // With splitting, what the part folder holds of this output: "3 parts are kept in book/", or that
  // the empty folder was removed.
  QString partFolderOutcome() const;
  QString announcement(int32_t partNumber) const;
  bool sapi4InUse() const { return ports_.renderVoices.usesSapi4(); }
  sapi4::EngineControl* sapi4Engine() const {
    return sapi4InUse() ? ports_.renderVoices.sapi4Engine() : nullptr;
  }

  RenderSpeech& speech_;
  LineQueue& lines_;
  int32_t& currentLine_;
  ScriptInterpreter& script_;
  SpeechControllerPorts ports_;
  RenderTarget target_;
  RenderOptions options_;
  bool abort_ = false;       // an abort was asked for (Abort, a signal, or a file that cannot be written)
  int32_t failedLines_ = 0;  // lines the engine broke down on
  int32_t spokenLines_ = 0;  // lines the engine spoke
  bool endedWithFailedLines_ = false;  // the render reached its end, but without those lines
  AudioOutputFiles files_{ports_.renderVoices, options_, abort_};

  AudioFileType format_ = AudioFileType::Mp3;
  QString outputFile_;     // the output; with splitting, the name inside the part folder
  QString outputFolder_;   // folder of the temporary files, with a trailing "/"
  QString tempWav_;        // the WAV the engine writes for the current part
  QString sapi4LineFile_;  // the older engine's file of the line being rendered
  QString title_;          // the output's name without folder and extension
  int32_t partNumber_ = 0;
  bool breakRequested_ = false;
  bool partHasAudio_ = false;  // the current part has audio of its own, beyond its announcement
  bool wroteEverything_ = false;
  bool sapi4LineFileOpen_ = false;
  uint8_t progressPercent_ = 0;
  bool abortedAsMp3_ = false;     // an aborted MP3 render keeps what it has as WAV
  bool partWriteFailed_ = false;  // the part's file could not be written whole: the render failed
  QString unwrittenTarget_;       // the output that the failed part was to become
  QString requestedOutput_;       // the output as asked for (an aborted MP3 render is kept as WAV)
  QString partFolder_;            // with splitting, the folder of the parts; else ""
  bool madePartFolder_ = false;   // ... which this render made
  QStringList oldParts_;          // parts of an earlier render found in it, which this one replaces
  QStringList newParts_;          // names of the parts this render finished
  QString keptAudio_;             // without splitting, where an aborted render kept its audio
  QStringList failures_;          // parts whose audio could not go where it was asked to
  // Held on the first part's WAV while the render lives, which tells a later render of this output
  // that the temporary files beside it are not left over by a render that was killed.
  std::unique_ptr<core::FileLock> tempHold_;
  // With splitting, held on the part folder while the render lives.
  std::unique_ptr<core::FileLock> partFolderHold_;
};
