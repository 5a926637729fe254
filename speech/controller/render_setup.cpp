// The start of a render to audio files (Request::Render while State::Idle): the output file, the
// text, the part folder, the progress window and the first part's file. Every "return false"
// leaves the controller idle. UI thread only.
#include <core/atomic_file.h>
#include <core/beep.h>
#include <core/link_target.h>
#include <forms/dialogs.h>
#include <sapi/voice.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "controller/exit_status.h"
#include "controller/render_job.h"
#include "controller/render_names.h"
#include "controller/render_text_cleanup.h"
#include "encoder/mp3_encoder.h"
#include "settings/kel_path_manager.h"
#include "support/multi_lang.h"

using MultiLang::TranslateText;

namespace {

constexpr int kInitialSilenceMs = 300;
constexpr uint32_t kStartBeepHz = 4000;
constexpr uint32_t kStartBeepMs = 100;

// A new empty file with a unique name starting with `prefix` in `folder`, so that no file of the
// user's is overwritten and two renders into one folder do not meet. It becomes the user's audio
// file, so it gets the permissions of any new file of the user. "" when the folder takes no file.
QString uniqueFileIn(const QString& folder, const QString& prefix) {
  const auto file = core::createUniqueFile(folder.toStdString(), prefix.toStdString(), ".wav");
  return file ? QString::fromStdString(file->string()) : QString();
}

// Why the output `path`, when it is a link, cannot be written where it leads: the system would
// not follow it (another user's link in a shared folder), or its file would be in a folder that
// does not exist. nullptr when it can, or is no link.
const char* linkedOutputRefusal(const QString& path) {
  if (!QFileInfo(path).isSymLink()) return nullptr;
  errno = 0;
  const std::optional<std::filesystem::path> file = core::followLinks(path.toStdString());
  if (!file && errno == EACCES)
    return MultiLang::Translatable("Permission denied: its link belongs to another user of a shared folder");
  const std::filesystem::path folder = file ? file->parent_path() : std::filesystem::path();
  if (folder.empty() || QFileInfo(QString::fromStdString(folder.string())).isDir()) return nullptr;
  return MultiLang::Translatable("the folder its link leads to does not exist");
}

}  // namespace

bool RenderJob::setUp(QString text, AudioFileType& fileType) {
  wroteEverything_ = false;
  abort_ = false;
  failedLines_ = 0;
  spokenLines_ = 0;
  endedWithFailedLines_ = false;
  abortedAsMp3_ = false;
  partWriteFailed_ = false;
  failures_.clear();
  partFolder_.clear();
  madePartFolder_ = false;
  oldParts_.clear();
  newParts_.clear();
  keptAudio_.clear();
  if (!ports_.renderVoices.renderVoice()) {
    cannotStart();
    return false;
  }
  if (!chooseOutputFile(fileType)) return false;
  files_.setDocument(target_.document);

  KelPathManager paths;
  outputFolder_ = paths.GetPath(outputFile_);
  title_ = paths.RemoveExtension(paths.GetFileName(outputFile_));

  cleanUpRenderText(text, options_);
  lines_.split(text);
  if (lines_.LineCount == 0) {
    cannotStart();
    return false;
  }

  if (options_.splitting) {
    if (const char* why = enterPartFolder()) {
      partFolderHold_.reset();
      refuse(why, paths.RemoveExtension(outputFile_));
      return false;
    }
  }
  if (!options_.splitting) {
    // The output replaces the file its links lead to: a link into a missing folder would let the
    // whole render run only to fail at its end.
    if (const char* why = linkedOutputRefusal(outputFile_)) {
      refuse(why, outputFile_);
      return false;
    }
    removeLeftoverTemporaries();
  }
  if (!makeTempFiles()) {
    if (madePartFolder_) QDir().rmdir(partFolder_);
    partFolderHold_.reset();
    refuse(MultiLang::Translatable("no file can be written in this folder"), outputFolder_);
    return false;
  }

  ports_.renderView.ShowRenderProgress();
  currentLine_ = 0;
  partNumber_ = 1;
  breakRequested_ = false;
  partHasAudio_ = false;
  if (target_.kind != RenderKind::Batch && !ports_.shell.hiddenRun())
    core::beeper().beep(kStartBeepHz, kStartBeepMs);

  speech_.startFromFreshProsody();
  holdVoice(true);
  openFirstPart();
  ports_.status.ShowSavingState();
  return true;
}

// A command-line render that cannot start ends the program: nobody is there to see it idle.
void RenderJob::cannotStart() {
  if (target_.kind != RenderKind::CommandLine) return;
  ports_.shell.reportExitStatus(kExitNotDone);
  ports_.shell.closeMainWindow();
}

void RenderJob::refuse(const QString& why, const QString& path) {
  if (target_.kind != RenderKind::Batch)
    forms::msgBox(path + QStringLiteral(": ") + TranslateText(why), forms::kMbIconExclamation,
                  QStringLiteral("Orabel"));
  cannotStart();
}

// The output file, asked for or handed over, with its extension and no old file in its place.
// The type chosen becomes the save dialog's remembered choice.
bool RenderJob::chooseOutputFile(AudioFileType& fileType) {
  KelPathManager paths;
  if (target_.kind != RenderKind::Interactive) {
    outputFile_ = target_.outputBase;
    fileType = target_.format;
  } else if (!ports_.renderView.AskRenderOutputFile(outputFile_, fileType)) {
    return false;
  }
  format_ = fileType;

  const bool mp3 = format_ == AudioFileType::Mp3;
  const QString extension = mp3 ? QStringLiteral(".mp3") : QStringLiteral(".wav");
  if (mp3 && !Mp3Encoder::IsPresent()) {
    forms::msgBox(
        TranslateText(QStringLiteral("To use the Mp3 compression you need to install the lame package "
                                     "(the mp3 Lame encoder).")),
        forms::kMbIconExclamation, QStringLiteral("Orabel"));
    cannotStart();
    return false;
  }
  if (paths.GetExtension(outputFile_).toLower() != extension) outputFile_ += extension;
  requestedOutput_ = outputFile_;

  if (QFileInfo::exists(outputFile_)) {
    if (target_.kind == RenderKind::Interactive) {
      const QString question = outputFile_ + QStringLiteral(" ") +
                               TranslateText(QStringLiteral("already exists.\r\nDo you want to replace it?"));
      if (forms::msgBox(question, forms::kMbIconExclamation | forms::kMbYesNo,
                        TranslateText(QStringLiteral("Save Audio File as..."))) == forms::kIdNo)
        return false;
    }
    // The old file stays until the new one is complete and takes its place.
    if (QFileInfo(outputFile_).isDir()) {
      refuse(MultiLang::Translatable("the old file cannot be replaced"), outputFile_);
      return false;
    }
  }
  return true;
}

// With splitting the parts go into a folder named after the output: a new one, or one that holds
// only what an earlier render of this output left there. Why it cannot be used, else nullptr.
const char* RenderJob::enterPartFolder() {
  const char* const unusable =
      MultiLang::Translatable("the folder for the parts holds other files or cannot be made");
  const char* const inUse = MultiLang::Translatable("the folder for the parts is in use by another render");
  KelPathManager paths;
  const QString folder = paths.RemoveExtension(outputFile_);
  const QFileInfo info(folder);
  if (info.isDir() && !info.isSymLink()) {
    if (!holdPartFolder(folder)) return inUse;
    // An earlier render of it may have removed it, empty, just before the hold.
    if (!QFileInfo(folder).isDir()) return unusable;
    if (!takeOverPartFolder(folder)) return unusable;
  } else if (info.exists() || info.isSymLink() || !QDir().mkdir(folder)) {
    return unusable;
  } else if (!holdPartFolder(folder)) {
    return inUse;  // another render entered it first, and keeps it
  } else {
    madePartFolder_ = true;
  }
  partFolder_ = folder;
  outputFile_ = outputFolder_ + title_ + QStringLiteral("/") + paths.GetFileName(outputFile_);
  outputFolder_ = paths.GetPath(outputFile_);
  return nullptr;
}

// A render holds its part folder while it lives, so that a second render of the same output
// neither takes over nor writes into it; the hold of a render that was killed ends with it.
bool RenderJob::holdPartFolder(const QString& folder) {
  auto hold = std::make_unique<core::FileLock>(folder.toStdString(), core::FileLock::Mode::Exclusive,
                                               std::chrono::milliseconds(0));
  if (hold->timedOut()) return false;
  partFolderHold_ = std::move(hold);
  return true;
}

// A folder of parts of this output (finished, aborted or killed) is taken over: its temporary files
// go now, its parts when the new render has ended whole. Anything else in it is the user's, and
// the folder is not written into.
bool RenderJob::takeOverPartFolder(const QString& folder) {
  const QFileInfoList entries =
      QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  const auto isTemporary = [this](const QFileInfo& entry) {
    return RenderNames::isTemporaryOf(entry.fileName(), title_);
  };
  for (const QFileInfo& entry : entries) {
    const bool ours = entry.isFile() && !entry.isSymLink() &&
                      (RenderNames::isPartOf(entry.fileName(), title_) || isTemporary(entry));
    if (!ours) return false;
  }
  for (const QFileInfo& entry : entries) {
    if (isTemporary(entry))
      QFile::remove(entry.filePath());
    else
      oldParts_ << entry.fileName();
  }
  return true;
}

// The temporary files a render of this output left beside it when it was killed go, unless a live
// render of it holds its WAV: the encoder's files beside that WAV are not held themselves, so then
// none goes.
void RenderJob::removeLeftoverTemporaries() {
  std::vector<std::pair<QString, std::unique_ptr<core::FileLock>>> leftovers;
  for (const QFileInfo& entry :
       QDir(outputFolder_).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (entry.isSymLink() || !RenderNames::isTemporaryOf(entry.fileName(), title_)) continue;
    auto lock = std::make_unique<core::FileLock>(
        entry.filePath().toStdString(), core::FileLock::Mode::Exclusive, std::chrono::milliseconds(0));
    if (lock->timedOut()) return;
    if (lock->locked()) leftovers.emplace_back(entry.filePath(), std::move(lock));
  }
  for (const auto& leftover : leftovers) QFile::remove(leftover.first);
}

bool RenderJob::makeTempFiles() {
  tempWav_ = uniqueFileIn(outputFolder_, RenderNames::temporaryPrefix(title_));
  if (tempWav_.isEmpty()) return false;
  tempHold_ = std::make_unique<core::FileLock>(tempWav_.toStdString(), core::FileLock::Mode::Shared);
  sapi4LineFile_.clear();
  if (!sapi4InUse()) return true;
  sapi4LineFile_ =
      uniqueFileIn(outputFolder_, QStringLiteral("orabel_SAPI4_temp_") + title_ + QStringLiteral("_"));
  if (!sapi4LineFile_.isEmpty()) return true;
  QFile::remove(tempWav_);
  return false;
}

void RenderJob::openFirstPart() {
  const QString first = announcement(1);
  if (sapi4InUse()) {
    if (!files_.OpenWavFileStream(tempWav_)) partWriteFailed_ = true;
    sapi4LineFileOpen_ = false;
    if (options_.initialAndFinalSilence) files_.WriteSilence(kInitialSilenceMs);
    if (options_.splitting) {
      files_.OpenAudioOutputFile(sapi4LineFile_);
      sapi4LineFileOpen_ = true;
      if (options_.announceParts) speech_.speakIntoOutput(first, upcomingEntries(currentLine_));
    }
    return;
  }
  // One MP3 is encoded as its sound comes; parts are each encoded once whole, while the next is
  // rendered.
  if (format_ == AudioFileType::Mp3 && !options_.splitting) files_.EncodeMp3WhileWriting(outputFile_);
  // Not even the header fits: the abort it posts ends the render as failed.
  if (!files_.OpenAudioOutputFile(tempWav_)) partWriteFailed_ = true;
  if (options_.maxVolume) ports_.renderVoices.renderVoice()->setVolume(100);
  if (options_.initialAndFinalSilence) files_.WriteSilence(kInitialSilenceMs);
  if (options_.splitting && options_.announceParts)
    speech_.speakIntoOutput(first, upcomingEntries(currentLine_));
}

QString RenderJob::announcement(int32_t partNumber) const {
  return RenderNames::announcement(partNumber, title_, options_.numberBeforeTitle);
}
