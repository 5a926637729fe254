// One step of a render to audio files (State::Rendering): a line of the queue rendered into the
// current part, a part closed and the next opened, or the end of the render. An abort ends the
// render at the next step, keeping everything rendered so far as WAV; one that comes while a line
// is being written (the window's events go on meanwhile) cuts that line off first. UI thread only.
#include <audio/wav_file.h>
#include <core/beep.h>
#include <core/rounding.h>
#include <core/termination_signals.h>
#include <forms/dialogs.h>
#include <sapi/voice.h>
#include <sapi4/engine_control.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

#include "controller/exit_status.h"
#include "controller/render_job.h"
#include "controller/render_names.h"
#include "controller/script_interpreter.h"
#include "settings/kel_path_manager.h"
#include "support/multi_lang.h"
#include "support/trim_blanks.h"
#include "support/write_failure.h"

using MultiLang::TranslateText;

namespace {

constexpr int kPartEndSilenceMs = 300;
constexpr int kFinalSilenceMs = 2000;
constexpr uint32_t kEndBeepHz = 3000;
constexpr uint32_t kEndBeepMs = 200;
constexpr unsigned long kEndBeepGapMs = 100;

// Looked at past the current line for the engine's guess of what it is handed next: a few lines of
// tags or punctuation, not a run of thousands.
constexpr qsizetype kMostUpcomingEntries = 16;

// Whether the engine is surely handed some of the entry: a letter or digit outside its tags.
bool surelySpoken(const QString& entry) {
  bool inTag = false;
  for (const QChar c : entry) {
    if (c == QLatin1Char('<'))
      inTag = true;
    else if (c == QLatin1Char('>'))
      inTag = false;
    else if (!inTag && c.isLetterOrNumber())
      return true;
  }
  return false;
}

bool isBlank(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char(' '); });
}

// A line of the end's message: the part's name, where its audio is when it is elsewhere, and why
// it could not go to its name when that is known.
QString failureLine(const QString& target, const QString& savedPath, const QString& why) {
  const QString line = savedPath.isEmpty() ? target : target + QStringLiteral(" -> ") + savedPath;
  return why.isEmpty() ? line : line + QStringLiteral(" (") + why + QStringLiteral(")");
}

// Why a file could not go to its name: it leads to the document, or the system said (an errno; 0: it did not).
QString whyNotPlaced(int error, bool document) {
  if (document) return TranslateText(QStringLiteral("it leads to the document itself, which stays as it was"));
  return error == 0 ? QString() : writeFailureReason(error);
}

QString whyNotEncoded(const UnencodedPart& part) {
  if (part.inputRefused)
    return TranslateText(QStringLiteral("the mp3 encoder stopped taking the audio before its end"));
  return whyNotPlaced(part.error, part.document);
}

}  // namespace

RenderJob::Step RenderJob::step() {
  const int32_t lineCount = lines_.LineCount;
  const double done = lineCount > 0 ? double(currentLine_) / double(lineCount) * 100.0 : 100.0;
  progressPercent_ = static_cast<uint8_t>(std::clamp(core::roundHalfEven(done), 0.0, 100.0));
  ports_.renderView.UpdateRenderProgress(TranslateText(QStringLiteral("Converting to wav...")),
                                         TranslateText(QStringLiteral("Total progress")), false,
                                         progressPercent_);

  sapi4::EngineControl* sapi4 = sapi4Engine();
  // The abort stays asked for: the end of the render reads it.
  if (abort_) {
    if (sapi4) sapi4->stop();
    currentLine_ = lineCount;
    if (format_ == AudioFileType::Mp3) {
      abortedAsMp3_ = true;
      outputFile_ = RenderNames::abortedMp3Name(outputFile_);
    }
    if (target_.kind == RenderKind::Batch) target_.kind = RenderKind::Interactive;
  }

  // The older engine renders asynchronously: wait for its line at the next regular tick.
  if (sapi4 && sapi4->status() == sapi4::kStatusSpeaking) return Step::Continue;

  // A BREAK before anything was rendered into the part (a second one, or one at the start) makes
  // no part of its own.
  if (breakRequested_ && !partHasAudio_) breakRequested_ = false;
  if (options_.splitting &&
      (currentLine_ > lineCount - 1 || partCharCount() > options_.splitSize || breakRequested_)) {
    if (!changePart()) return Step::Continue;
  }

  if (currentLine_ < lineCount) {
    renderCurrentLine();
    return Step::Continue;
  }
  // Audio with a line missing replaces nothing: it is kept beside the output, as an aborted render's.
  if (failedLines_ > 0 && !abort_) {
    endedWithFailedLines_ = true;
    abort_ = true;
  }
  end();
  return Step::Finished;
}

// Closes the current part and opens the next one. False when the tick must end here (the older
// engine's next part waits for the next regular tick).
bool RenderJob::changePart() {
  breakRequested_ = false;
  closePart(kPartEndSilenceMs);
  // What the text leaves after its last BREAK may be no audio at all: no empty last part. A render
  // that failed or was aborted before any audio of the part keeps no empty part either.
  if (currentLine_ >= lines_.LineCount &&
      ((!partHasAudio_ && !newParts_.isEmpty() && !partWriteFailed_) || nothingToKeep())) {
    QFile::remove(tempWav_);
    return true;
  }
  KelPathManager paths;
  const QString partName = RenderNames::partFileName(partNumber_, paths.GetFileName(outputFile_));
  const QString part = paths.GetPath(outputFile_) + partName;
  partNumber_ += 1;
  newParts_ << partName;
  finishOutput(part);
  partHasAudio_ = false;
  if (partWriteFailed_) {
    abort_ = true;
    currentLine_ = lines_.LineCount;
  }
  if (currentLine_ >= lines_.LineCount) return true;

  const QString next = announcement(partNumber_);
  if (sapi4InUse()) {
    if (!files_.OpenWavFileStream(tempWav_)) partWriteFailed_ = true;
    files_.OpenAudioOutputFile(sapi4LineFile_);
    sapi4LineFileOpen_ = true;
    if (options_.announceParts) speech_.speakIntoOutput(next, upcomingEntries(currentLine_));
    return false;
  }
  // Only the first part begins with a silence.
  if (!files_.OpenAudioOutputFile(tempWav_))
    partWriteFailed_ = true;
  else if (options_.announceParts)
    speech_.speakIntoOutput(next, upcomingEntries(currentLine_));
  return true;
}

void RenderJob::renderCurrentLine() {
  const QString entry = lines_.Lines[currentLine_];
  const int64_t audioBefore = files_.audioBytes();
  if (LineQueue::isScriptLine(entry)) {
    script_.ExecuteKeywordLine(entry);
  } else if (!sapi4InUse()) {
    // A file that could not be opened must not turn the render into speech aloud.
    if (files_.isStreamOpen()) speech_.speakLineIntoOutput(entry, upcomingAfter(entry));
    // A full disk ends the render; what was written before stays, the old output too.
    if (files_.outputWriteFailed()) abort_ = true;
  } else {
    // The previous line's sound goes into the part before this line is rendered.
    if (sapi4LineFileOpen_) {
      sapi4LineFileOpen_ = false;
      // A line file the engine could not write whole (a full disk) leaves the part not whole.
      if (sapi4::EngineControl* sapi4 = ports_.renderVoices.sapi4Engine(); sapi4 && !sapi4->setOutputFile(""))
        partWriteFailed_ = true;
      files_.AppendWavFile(sapi4LineFile_);
    }
    if (!isBlank(entry) && files_.OpenAudioOutputFile(sapi4LineFile_)) {
      sapi4LineFileOpen_ = true;
      partHasAudio_ = true;
      spokenLines_ += 1;
      speech_.speakIntoOutput(entry, {});
    }
  }
  if (files_.audioBytes() != audioBefore) partHasAudio_ = true;
  currentLine_ += 1;
  ports_.shell.kick();
}

void RenderJob::holdVoice(bool held) {
  sapi::SpVoice* voice = ports_.renderVoices.renderVoice();
  if (!voice) return;
  voice->holdEngine(held);
  voice->giveUpWhen(held ? &core::TerminationSignals::arrived() : nullptr);
}

QStringList RenderJob::upcomingAfter(const QString& entry) const {
  // As step() will find it once the line's characters are counted.
  const bool fillsPart =
      options_.splitting && partCharCount() + trimBlanks(entry).size() > options_.splitSize;
  if (fillsPart && options_.announceParts && currentLine_ + 1 < lines_.LineCount)
    return {announcement(partNumber_ + 1)};
  return upcomingEntries(currentLine_ + 1);
}

QStringList RenderJob::upcomingEntries(int32_t from) const {
  QStringList upcoming;
  for (int32_t next = from; next < lines_.LineCount && upcoming.size() < kMostUpcomingEntries; ++next) {
    const QString& entry = lines_.Lines[next];
    if (LineQueue::isScriptLine(entry)) {
      if (ScriptInterpreter::changesNothing(entry)) continue;
      break;
    }
    upcoming << entry;
    if (surelySpoken(entry)) break;
  }
  return upcoming;
}

bool RenderJob::nothingToKeep() const {
  return abort_ && (!partHasAudio_ || spokenLines_ == 0) && !partWriteFailed_;
}

void RenderJob::end() {
  if (!options_.splitting) {
    closePart(kFinalSilenceMs);
    if (nothingToKeep())
      QFile::remove(tempWav_);
    else
      finishOutput(outputFile_);
  }
  const auto progressed = [this](const Mp3Encoder::EncodingProgress& progress) {
    reportEncodingProgress(progress);
  };
  for (const UnencodedPart& part : files_.FinishMp3Encoding(progressed))
    failures_ << failureLine(part.mp3Path, part.savedPath, whyNotEncoded(part));
  const std::vector<QString> kept = files_.takeKeptOnAbort();
  if (!options_.splitting && keptAudio_.isEmpty() && !kept.empty()) keptAudio_ = kept.back();
  tidyPartFolder();
  if (!sapi4LineFile_.isEmpty()) QFile::remove(sapi4LineFile_);
  if (options_.maxVolume)
    if (sapi::SpVoice* voice = ports_.renderVoices.renderVoice())
      voice->setVolume(ports_.renderVoices.knobProsody().volume);
  const bool hidden = ports_.shell.hiddenRun();
  if (target_.kind != RenderKind::Batch && !hidden) {
    core::beeper().beep(kEndBeepHz, kEndBeepMs);
    QThread::msleep(kEndBeepGapMs);
    core::beeper().beep(kEndBeepHz, kEndBeepMs);
  }
  tempHold_.reset();
  partFolderHold_.reset();
  holdVoice(false);
  wroteEverything_ = !abort_ && !partWriteFailed_ && failures_.isEmpty();
  ports_.renderView.RenderEnded(abort_);
  if (target_.kind == RenderKind::CommandLine && abort_) ports_.shell.reportExitStatus(kExitRenderFailed);
}

// While the encoders finish the parts handed to them, the progress window shows how far they have
// come and, when several parts are left, how many.
void RenderJob::reportEncodingProgress(const Mp3Encoder::EncodingProgress& progress) {
  QString encoding = TranslateText(QStringLiteral("Encoding To Mp3..."));
  if (progress.partsLeft > 1)
    encoding += QStringLiteral(" ") + TranslateText(QStringLiteral("parts left:")) + QStringLiteral(" ") +
                QString::number(progress.partsLeft);
  ports_.renderView.UpdateRenderProgress(encoding, TranslateText(QStringLiteral("Total progress")), true,
                                         static_cast<uint8_t>(std::clamp(progress.percent, 0, 100)));
}

void RenderJob::reportEnd() {
  if (!unwrittenTarget_.isEmpty())
    reportWriteFailure();
  else if (abort_)
    reportAbort();
  reportFailures();
}

// A render that ended whole replaces what an earlier one left in its part folder; a folder left
// empty (nothing was rendered before an abort or a full disk) goes.
void RenderJob::tidyPartFolder() {
  if (partFolder_.isEmpty()) return;
  if (!abort_)
    for (const QString& old : oldParts_)
      if (!newParts_.contains(old)) QFile::remove(partFolder_ + QStringLiteral("/") + old);
  QDir().rmdir(partFolder_);
}

QString RenderJob::partFolderOutcome() const {
  if (!QFileInfo(partFolder_).isDir())
    return TranslateText(QStringLiteral("the empty folder of the parts was removed"));
  const auto parts = QDir(partFolder_).entryList(QDir::Files).size();
  return QString::number(parts) + QStringLiteral(" ") +
         TranslateText(QStringLiteral("finished parts are kept in")) + QStringLiteral(" ") + partFolder_;
}

// One line naming what the aborted render kept, for a run whose window nobody sees (in the window
// the user pressed Abort and sees the progress window go).
void RenderJob::reportAbort() {
  if (ports_.shell.windowSeen()) return;
  QString kept;
  if (!partFolder_.isEmpty()) {
    kept = partFolderOutcome();
  } else if (QFileInfo::exists(keptAudio_)) {
    const auto info = audio::readWavHeader(keptAudio_.toStdString());
    const double seconds = info && info->format.bytesPerSecond() > 0
                               ? double(info->dataSize) / double(info->format.bytesPerSecond())
                               : 0.0;
    const QString audio = endedWithFailedLines_ ? TranslateText(QStringLiteral("the rest of the audio"))
                                                : TranslateText(QStringLiteral("the audio rendered so far"));
    kept = audio + QStringLiteral(" (") + QString::number(seconds, 'f', 1) + QStringLiteral(" s) ") +
           TranslateText(QStringLiteral("is kept in")) + QStringLiteral(" ") + keptAudio_;
  } else {
    kept = TranslateText(QStringLiteral("nothing had been rendered, so nothing was kept"));
  }
  const QString subject = partFolder_.isEmpty() ? requestedOutput_ : partFolder_;
  forms::msgBox(subject + QStringLiteral(": ") + whyNotWhole() + QStringLiteral(" ") + kept,
                forms::kMbIconExclamation, QStringLiteral("Orabel"));
}

QString RenderJob::whyNotWhole() const {
  if (!endedWithFailedLines_) return TranslateText(QStringLiteral("the render was aborted;"));
  const QString lines = failedLines_ == 1 ? TranslateText(QStringLiteral("line, which is missing;"))
                                          : TranslateText(QStringLiteral("lines, which are missing;"));
  return TranslateText(QStringLiteral("the render reached its end, but the speech engine failed on")) +
         QStringLiteral(" ") + QString::number(failedLines_) + QStringLiteral(" ") + lines;
}

// Ends the part's file: the older engine's last line goes in first, then the closing silence when
// that option is on.
void RenderJob::closePart(int finalSilenceMs) {
  if (sapi4InUse()) {
    if (sapi4LineFileOpen_) {
      sapi4LineFileOpen_ = false;
      if (!files_.CloseAudioOutputFile()) partWriteFailed_ = true;
      files_.AppendWavFile(sapi4LineFile_);
    }
    if (options_.initialAndFinalSilence) files_.WriteSilence(finalSilenceMs);
    if (!files_.CloseWavFileStream()) partWriteFailed_ = true;
    return;
  }
  if (options_.initialAndFinalSilence) files_.WriteSilence(finalSilenceMs);
  if (!files_.CloseAudioOutputFile()) partWriteFailed_ = true;
}

// The finished WAV goes to `target`, moved, or encoded in the background. Audio that cannot go
// there is kept under another name and reported at the end of the render, never deleted.
void RenderJob::finishOutput(const QString& target) {
  // A part that is not whole is no audio file: it goes, and nothing of the user's is replaced by it.
  if (partWriteFailed_) {
    QFile::remove(tempWav_);
    if (unwrittenTarget_.isEmpty()) unwrittenTarget_ = target;
    return;
  }
  if (!abortedAsMp3_ && format_ == AudioFileType::Mp3) return files_.EncodeMp3(tempWav_, target);
  // A finished output replaces an old file of its name; an aborted one goes beside it.
  const SavedAudio saved =
      abort_ ? files_.MoveOutputPart(tempWav_, target) : files_.ReplaceOutput(tempWav_, target);
  if (abort_ && !options_.splitting) keptAudio_ = saved.savedPath;
  // Without a window the abort's own line names where its audio went.
  if (saved.ok || (abort_ && (saved.savedPath.isEmpty() || !ports_.shell.windowSeen()))) return;
  failures_ << failureLine(target, saved.savedPath, whyNotPlaced(saved.error, saved.document));
}

void RenderJob::reportWriteFailure() {
  // The output as asked for: an MP3 render that failed wrote no WAV of its own name either.
  const QString subject = partFolder_.isEmpty() ? requestedOutput_ : partFolder_;
  QString message =
      subject + QStringLiteral(": ") +
      TranslateText(QStringLiteral("the audio could not be written whole (is the disk full?); what "
                                   "could not be finished was removed, and no file was replaced by it"));
  if (!partFolder_.isEmpty()) message += QStringLiteral("; ") + partFolderOutcome();
  unwrittenTarget_.clear();
  if (target_.kind == RenderKind::CommandLine) ports_.shell.reportExitStatus(kExitRenderFailed);
  forms::msgBox(message, forms::kMbIconExclamation, QStringLiteral("Orabel"));
}

void RenderJob::reportFailures() {
  if (failures_.isEmpty()) return;
  const QString message = TranslateText(QStringLiteral(
                              "Some audio could not be saved under its own name; it was kept as shown:")) +
                          QStringLiteral("\r\n") + failures_.join(QStringLiteral("\r\n"));
  failures_.clear();
  if (target_.kind == RenderKind::CommandLine) ports_.shell.reportExitStatus(kExitRenderFailed);
  // A run without a window writes it to stderr and goes on at once.
  forms::msgBox(message, forms::kMbIconExclamation, QStringLiteral("Orabel"));
}
