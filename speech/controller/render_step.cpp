// One step of a render to audio files (State::Rendering): a line of the queue rendered into the
// current part, a part closed and the next opened, or the end of the render. Request::AbortRender
// ends the render at the next step, keeping everything rendered so far as WAV. UI thread only.
#include <core/beep.h>
#include <core/rounding.h>
#include <forms/dialogs.h>

#include <QFile>
#include <QThread>
#include <algorithm>

#include "controller/render_names.h"
#include "kel_path_manager.h"
#include "multi_lang.h"
#include "shell/form1.h"

using MultiLang::TranslateText;

namespace {

constexpr int kPartEndSilenceMs = 300;
constexpr int kFinalSilenceMs = 2000;
constexpr uint32_t kEndBeepHz = 3000;
constexpr uint32_t kEndBeepMs = 200;
constexpr unsigned long kEndBeepGapMs = 100;

bool isBlank(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char(' '); });
}

}  // namespace

void Form1::RenderStep() {
  const double done =
      Speech->LineCount > 0 ? double(Speech->CurrentLine) / double(Speech->LineCount) * 100.0 : 100.0;
  Speech->SaveProgressPercent = static_cast<uint8_t>(std::clamp(core::roundHalfEven(done), 0.0, 100.0));
  WaitToSavingWindow->AggiornaFormWaitToSaving(TranslateText(QStringLiteral("Converting to wav...")),
                                               TranslateText(QStringLiteral("Total progress")), false,
                                               Speech->SaveProgressPercent);

  // The request stays posted: the end of the render reads it, then clears it.
  if (Speech->SpeechRequest == Request::AbortRender) {
    if (SpeechEngine == kEngineSapi4 && DSS) DSS->stop();
    Speech->CurrentLine = Speech->LineCount;
    if (Speech->OutputFileType == AudioFileType::Mp3) {
      Speech->RenderAbortedAsMp3 = true;
      Speech->RenderOutputFile = RenderNames::abortedMp3Name(Speech->RenderOutputFile);
    }
    if (Speech->RenderMode == RenderKind::Batch) Speech->RenderMode = RenderKind::Interactive;
  }

  // The older engine renders asynchronously: wait for its line at the next regular tick.
  if (SpeechEngine == kEngineSapi4 && sapi4Speaking()) return;

  if (renderOptions_.splitting &&
      (Speech->CurrentLine > Speech->LineCount - 1 || Speech->PartCharCount > renderOptions_.splitSize ||
       Speech->BreakRequested)) {
    if (!changeRenderPart()) return;
  }

  if (Speech->CurrentLine < Speech->LineCount) {
    renderCurrentLine();
    return;
  }
  endRender();
}

// Closes the current part and opens the next one. False when the tick must end here (the older
// engine's next part waits for the next regular tick).
bool Form1::changeRenderPart() {
  Speech->BreakRequested = false;
  closeRenderPart(kPartEndSilenceMs);
  KelPathManager paths;
  const QString part =
      paths.GetPath(Speech->RenderOutputFile) +
      RenderNames::partFileName(Speech->PartNumber, paths.GetFileName(Speech->RenderOutputFile));
  Speech->PartNumber += 1;
  finishRenderOutput(part);
  if (Speech->CurrentLine >= Speech->LineCount) return true;

  const QString announcement = renderAnnouncement(Speech->PartNumber);
  if (SpeechEngine == kEngineSapi4) {
    renderFiles_.OpenWavFileStream(Speech->RenderTempWav);
    renderFiles_.OpenAudioOutputFile(renderSapi4LineFile_);
    Speech->Sapi4TempFileOpen = true;
    if (renderOptions_.announceParts) SpeakToFile(announcement);
    return false;
  }
  // Only the first part begins with a silence.
  if (renderFiles_.OpenAudioOutputFile(Speech->RenderTempWav) && renderOptions_.announceParts)
    SpeakToFile(announcement);
  return true;
}

void Form1::renderCurrentLine() {
  const QString entry = Speech->Lines[Speech->CurrentLine];
  if (LineQueue::isScriptLine(entry)) {
    ExecuteKeywordLine(entry);
  } else if (SpeechEngine != kEngineSapi4) {
    Speech->PersistTags = Speech->TagsForCurrentLineOnly == 0 ? 1 : 0;
    // A file that could not be opened must not turn the render into speech aloud.
    if (renderFiles_.isStreamOpen()) SpeakToFile(entry);
  } else {
    // The previous line's sound goes into the part before this line is rendered.
    if (Speech->Sapi4TempFileOpen) {
      Speech->Sapi4TempFileOpen = false;
      if (DSS) DSS->setOutputFile("");
      renderFiles_.AppendWavFile(renderSapi4LineFile_);
    }
    if (!isBlank(entry) && renderFiles_.OpenAudioOutputFile(renderSapi4LineFile_)) {
      Speech->Sapi4TempFileOpen = true;
      SpeakToFile(entry);
    }
  }
  Speech->CurrentLine += 1;
  kick();
}

void Form1::endRender() {
  if (!renderOptions_.splitting) {
    closeRenderPart(kFinalSilenceMs);
    finishRenderOutput(Speech->RenderOutputFile);
  }
  if (!renderSapi4LineFile_.isEmpty()) QFile::remove(renderSapi4LineFile_);
  if (renderOptions_.maxVolume && Voice) Voice->setVolume(VolumeFromKnob());
  if (Speech->RenderMode != RenderKind::Batch && !HiddenMode) {
    core::beeper().beep(kEndBeepHz, kEndBeepMs);
    QThread::msleep(kEndBeepGapMs);
    core::beeper().beep(kEndBeepHz, kEndBeepMs);
  }
  WaitToSavingWindow->setVisible(false);
  if (Speech->SpeechRequest != Request::AbortRender && WaitToSavingWindow->CheckShutdownAtEnd.value() == 1) {
    WaitToSavingWindow->CheckShutdownAtEnd.setValue(0);
    WaitToShutdownWindow->showModal(this);
  }
  Speech->setState(State::Idle);
  Speech->SpeechRequest = Request::None;
  ShowReadyState();
  ClearLineQueue();
  reportRenderFailures();
  if (Speech->RenderMode == RenderKind::CommandLine) {
    closeMainWindow();
    return;
  }
  kick();
}

// Ends the part's file: the older engine's last line goes in first; the main voice adds its
// closing silence when that option is on.
void Form1::closeRenderPart(int finalSilenceMs) {
  if (SpeechEngine == kEngineSapi4) {
    if (Speech->Sapi4TempFileOpen) {
      Speech->Sapi4TempFileOpen = false;
      renderFiles_.CloseAudioOutputFile();
      renderFiles_.AppendWavFile(renderSapi4LineFile_);
    }
    renderFiles_.CloseWavFileStream();
    return;
  }
  if (renderOptions_.initialAndFinalSilence && renderFiles_.isStreamOpen())
    SpeakToFile(RenderNames::silenceText(finalSilenceMs));
  renderFiles_.CloseAudioOutputFile();
}

// The finished WAV goes to `target`, moved or encoded. Audio that cannot go there is kept under
// another name and reported at the end of the render, never deleted.
void Form1::finishRenderOutput(const QString& target) {
  const bool asWav = Speech->RenderAbortedAsMp3 || Speech->OutputFileType != AudioFileType::Mp3;
  const SavedAudio saved = asWav ? renderFiles_.MoveOutputPart(Speech->RenderTempWav, target)
                                 : renderFiles_.EncodeMp3(Speech->RenderTempWav, target);
  if (saved.ok || Speech->SpeechRequest == Request::AbortRender) return;
  renderFailures_ << (saved.savedPath.isEmpty() ? target : target + QStringLiteral(" -> ") + saved.savedPath);
}

void Form1::reportRenderFailures() {
  if (renderFailures_.isEmpty()) return;
  const QString message = TranslateText(QStringLiteral(
                              "Some audio could not be saved under its own name; it was kept as shown:")) +
                          QStringLiteral("\r\n") + renderFailures_.join(QStringLiteral("\r\n"));
  renderFailures_.clear();
  qWarning("%s", qPrintable(message));
  if (!HiddenMode) forms::msgBox(message, forms::kMbIconExclamation, QStringLiteral("Orabel"));
}
