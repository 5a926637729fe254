// The start of a render to audio files (Request::Render while State::Idle): the output file, the
// text, the part folder, the progress window and the first part's file. Every "return" that does
// not reach State::Rendering leaves the controller idle. UI thread only.
#include <core/atomic_file.h>
#include <core/beep.h>
#include <forms/dialogs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "controller/render_names.h"
#include "shell/conversion_table.h"
#include "kel_common_dialog.h"
#include "kel_path_manager.h"
#include "mp3_encoder.h"
#include "multi_lang.h"
#include "shell/form1.h"

using MultiLang::TranslateText;

namespace {

constexpr int kInitialSilenceMs = 300;
constexpr uint32_t kStartBeepHz = 4000;
constexpr uint32_t kStartBeepMs = 100;

// Each part "NUL"-closed, as the file dialog reads its filters.
QString audioFileFilter() {
  const QChar nul(u'\0');
  return QStringLiteral("Wav File (*.wav)") + nul + QStringLiteral("*.wav") + nul +
         QStringLiteral("Mp3 File (*.mp3)") + nul + QStringLiteral("*.mp3") + nul;
}

// A new empty file with a unique name in `folder`, so that no file of the user's is overwritten
// and two renders into one folder do not meet. It becomes the user's audio file, so it gets the
// permissions of any new file of the user. "" when the folder takes no file.
QString uniqueFileIn(const QString& folder, const QString& stem) {
  const auto file = core::createUniqueFile(folder.toStdString(), (stem + QStringLiteral("_")).toStdString(), ".wav");
  return file ? QString::fromStdString(file->string()) : QString();
}

}  // namespace

void Form1::menuSaveAudioFileAs_Click() {
  if (Speech->state() != State::Idle) return;
  Speech->PendingText = Text1->text();
  // No kick: the next regular tick starts the render.
  Speech->SpeechRequest = Request::Render;
}

void Form1::AbortSaveToFile() {
  if (Speech->state() == State::Rendering) Speech->SpeechRequest = Request::AbortRender;
}

void Form1::SetUpRender() {
  renderOptions_ = renderOptionsFromMenus();
  Speech->RenderAbortedAsMp3 = false;
  renderFailures_.clear();
  if (!Voice) return renderCannotStart();
  if (!chooseRenderOutput()) return;

  KelPathManager paths;
  Speech->RenderOutputFolder = paths.GetPath(Speech->RenderOutputFile);
  Speech->RenderTitle = paths.RemoveExtension(paths.GetFileName(Speech->RenderOutputFile));

  prepareRenderText();
  SplitIntoLines(Speech->PendingText);
  Speech->PendingText.clear();
  if (Speech->LineCount == 0) return renderCannotStart();

  if (renderOptions_.splitting && !enterPartFolder()) return renderCannotStart();
  if (!makeRenderTempFiles()) return renderCannotStart();

  showRenderProgressWindow();
  Speech->CurrentLine = 0;
  Speech->PartNumber = 1;
  Speech->BreakRequested = false;
  if (Speech->RenderMode != RenderKind::Batch && !HiddenMode) core::beeper().beep(kStartBeepHz, kStartBeepMs);

  ResetProsody();
  openFirstRenderPart();
  ShowSavingState();
  Speech->setState(State::Rendering);
}

// The output file, asked for or handed over, with its extension and no old file in its place.
bool Form1::chooseRenderOutput() {
  KelPathManager paths;
  if (Speech->RenderMode != RenderKind::Interactive) {
    Speech->RenderOutputFile = Speech->RenderOutputBase;
    Speech->OutputFileType = Speech->RenderFileType;
  } else {
    const QString defaultName = DocumentPath.isEmpty()
                                    ? QStringLiteral("Ora-bel")
                                    : paths.RemoveExtension(paths.GetFileName(DocumentPath));
    KelCommonDialog dialog;
    QStringList chosen;
    int16_t filterIndex = static_cast<int16_t>(Speech->OutputFileType);
    const bool saved = dialog.SaveFileEx(chosen, msgwin::attachWidget(this),
                                         TranslateText(QStringLiteral("Save Audio File as...")),
                                         audioFileFilter(), filterIndex, defaultName, QString(), QString()) != 0;
    Speech->OutputFileType = static_cast<AudioFileType>(filterIndex);
    if (!saved) {
      Text1->setFocus();
      return false;
    }
    Speech->RenderOutputFile = chosen.first();
  }

  const bool mp3 = Speech->OutputFileType == AudioFileType::Mp3;
  const QString extension = mp3 ? QStringLiteral(".mp3") : QStringLiteral(".wav");
  if (mp3 && !Mp3Encoder::IsPresent()) {
    forms::msgBox(QStringLiteral("To use the Mp3 compression you need to put the file ''lame.exe'' (mp3 Lame "
                                 "encoder) on same directory of Orabel."),
                  forms::kMbIconExclamation, QStringLiteral("Orabel"));
    renderCannotStart();
    return false;
  }
  if (paths.GetExtension(Speech->RenderOutputFile).toLower() != extension)
    Speech->RenderOutputFile += extension;

  if (QFileInfo::exists(Speech->RenderOutputFile)) {
    if (Speech->RenderMode == RenderKind::Interactive) {
      const QString question = Speech->RenderOutputFile + QStringLiteral(" ") +
                               TranslateText(QStringLiteral("already exists.\r\nDo you want to replace it?"));
      if (forms::msgBox(question, forms::kMbIconExclamation | forms::kMbYesNo,
                        TranslateText(QStringLiteral("Save Audio File as..."))) == forms::kIdNo)
        return false;
    }
    QFile::remove(Speech->RenderOutputFile);
    if (QFileInfo::exists(Speech->RenderOutputFile)) {
      renderCannotStart();
      return false;
    }
  }
  return true;
}

// A command-line render that cannot start ends the program: nobody is there to see it idle.
void Form1::renderCannotStart() {
  if (Speech->RenderMode == RenderKind::CommandLine) closeMainWindow();
}

// With splitting the parts go into a new folder named after the output; an existing folder is
// never written into.
bool Form1::enterPartFolder() {
  KelPathManager paths;
  const QString folder = paths.RemoveExtension(Speech->RenderOutputFile);
  if (QFileInfo::exists(folder) || !QDir().mkdir(folder)) return false;
  Speech->RenderOutputFile = Speech->RenderOutputFolder + Speech->RenderTitle + QStringLiteral("/") +
                             paths.GetFileName(Speech->RenderOutputFile);
  Speech->RenderOutputFolder = paths.GetPath(Speech->RenderOutputFile);
  return true;
}

bool Form1::makeRenderTempFiles() {
  Speech->RenderTempWav = uniqueFileIn(Speech->RenderOutputFolder, QStringLiteral("orabel_temp"));
  if (Speech->RenderTempWav.isEmpty()) return false;
  renderSapi4LineFile_.clear();
  if (SpeechEngine != kEngineSapi4) return true;
  renderSapi4LineFile_ = uniqueFileIn(Speech->RenderOutputFolder, QStringLiteral("orabel_SAPI4_temp"));
  if (!renderSapi4LineFile_.isEmpty()) return true;
  QFile::remove(Speech->RenderTempWav);
  return false;
}

// The clean-ups the user chose, each with the window disabled while it runs.
void Form1::prepareRenderText() {
  auto disabledWhile = [this](auto&& step) {
    setEnabled(false);
    step();
    setEnabled(true);
  };
  if (renderOptions_.removeLineBreaks)
    disabledWhile([this] { RemoveInappropriateReturns(Speech->PendingText, 0); });
  if (renderOptions_.removeLineBreaksHard)
    disabledWhile([this] { RemoveInappropriateReturns(Speech->PendingText, 1); });
  if (!renderOptions_.conversionTable.isEmpty())
    disabledWhile(
        [this] { ConversionTable::ApplyTableFile(Speech->PendingText, renderOptions_.conversionTable); });
}

void Form1::showRenderProgressWindow() {
  FormWaitToSaving& window = *WaitToSavingWindow;
  window.AbortSaveToFile = [this] { AbortSaveToFile(); };
  window.mainWindow = this;
  if (HiddenMode) window.setWindowState(forms::WindowState::Minimized);
  window.showForm(this);
  if (HiddenMode) window.setVisible(false);
}

void Form1::openFirstRenderPart() {
  const QString first = renderAnnouncement(1);
  if (SpeechEngine == kEngineSapi4) {
    renderFiles_.OpenWavFileStream(Speech->RenderTempWav);
    Speech->Sapi4TempFileOpen = false;
    if (renderOptions_.splitting) {
      renderFiles_.OpenAudioOutputFile(renderSapi4LineFile_);
      Speech->Sapi4TempFileOpen = true;
      if (renderOptions_.announceParts) SpeakToFile(first);
    }
    return;
  }
  renderFiles_.OpenAudioOutputFile(Speech->RenderTempWav);
  if (renderOptions_.maxVolume) Voice->setVolume(100);
  QString opening =
      renderOptions_.initialAndFinalSilence ? RenderNames::silenceText(kInitialSilenceMs) : QString();
  if (renderOptions_.splitting && renderOptions_.announceParts) opening += first;
  if (!opening.isEmpty()) SpeakToFile(opening);
}

QString Form1::renderAnnouncement(int32_t partNumber) const {
  return RenderNames::announcement(partNumber, Speech->RenderTitle, renderOptions_.numberBeforeTitle);
}
