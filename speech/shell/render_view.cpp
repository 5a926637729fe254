// What the user sees of a render: the save dialog, and the progress and shutdown windows. UI thread only.
#include "shell/render_view.h"
#include "controller/render_job.h"
#include "dialogs/kel_common_dialog.h"
#include "settings/kel_path_manager.h"
#include "shell/form1.h"
#include "support/multi_lang.h"

using MultiLang::TranslateText;

namespace {

// Each part "NUL"-closed, as the file dialog reads its filters.
QString audioFileFilter() {
  const QChar nul(u'\0');
  return MultiLang::TranslateText(QStringLiteral("Wav File (*.wav)")) + nul + QStringLiteral("*.wav") + nul +
         MultiLang::TranslateText(QStringLiteral("Mp3 File (*.mp3)")) + nul + QStringLiteral("*.mp3") + nul;
}

}  // namespace

bool RenderView::AskRenderOutputFile(QString& path, AudioFileType& type) {
  KelPathManager paths;
  const QString defaultName = window_.document().path().isEmpty()
                                  ? QStringLiteral("Ora-bel")
                                  : paths.RemoveExtension(paths.GetFileName(window_.document().path()));
  KelCommonDialog dialog;
  QStringList chosen;
  int16_t filterIndex = static_cast<int16_t>(type);
  const bool saved = dialog.SaveFileEx(chosen, msgwin::attachWidget(&window_),
                                       TranslateText(QStringLiteral("Save Audio File as...")),
                                       audioFileFilter(), filterIndex, defaultName, QString(),
                                       dialogFolders_.startFolder(window_.document().path())) != 0;
  type = static_cast<AudioFileType>(filterIndex);
  if (!saved) {
    window_.controls().Text1->setFocus();
    return false;
  }
  path = chosen.first();
  dialogFolders_.remember(path);
  // A name typed with the other type's extension is kept as typed: that is the type the user wants,
  // not "closed.wav.mp3" (or, once aborted, "closed.wav.wav").
  const QString typed = paths.GetExtension(path).toLower();
  if (typed == QLatin1String(".wav")) type = AudioFileType::Wav;
  if (typed == QLatin1String(".mp3")) type = AudioFileType::Mp3;
  return true;
}

void RenderView::ShowRenderProgress() {
  FormWaitToSaving& window = *WaitToSavingWindow;
  window.AbortSaveToFile = [this] { window_.renderMenus().AbortSaveToFile(); };
  window.mainWindow = &window_;
  if (window_.run().hiddenRun()) window.setWindowState(forms::WindowState::Minimized);
  window.showForm(&window_);
  if (window_.run().hiddenRun()) window.setVisible(false);
}

void RenderView::UpdateRenderProgress(const QString& message1, const QString& message2, bool grayed,
                                      uint8_t percent) {
  WaitToSavingWindow->AggiornaFormWaitToSaving(message1, message2, grayed, percent);
}

void RenderView::RenderEnded(bool aborted) {
  WaitToSavingWindow->setVisible(false);
  if (!aborted && WaitToSavingWindow->CheckShutdownAtEnd.value() == 1) {
    WaitToSavingWindow->CheckShutdownAtEnd.setValue(0);
    WaitToShutdownWindow->showModal(&window_);
  }
}
