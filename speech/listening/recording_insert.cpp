// Saving the recording as a WAV file and inserting its "#PLAY" line at the caret's line, so that
// the script plays the recording there.
#include <audio/mci.h>
#include <forms/dialogs.h>
#include <msgwin/msgwin.h>

#include <QFile>

#include "dialogs/kel_common_dialog.h"
#include "listening/listening.h"
#include "settings/kel_app_ex.h"
#include "settings/kel_path_manager.h"
#include "support/multi_lang.h"

using MultiLang::TranslateText;

// Saving needs an idle recorder: while it records or plays back, a click does nothing.
void Listening::CommandInsertRec_Click() {
  if (AudioRecorder1->GetStatus() != audio::kMciModeStop) return;
  KelPathManager paths;
  const QString document = host_.documentPath();
  // An unsaved document has no path, so the dialog opens in the application's folder, otherwise in
  // the folder GetPath gives for the document.
  const QString startFolder = document.isEmpty() ? KelAppEx::AppPathWithSlash() : paths.GetPath(document);
  QString path;
  int16_t filterIndex = 0;
  KelCommonDialog().SaveFile(path, msgwin::attachWidget(&window_),
                             TranslateText(QStringLiteral("Save Recorded Wav as...")), QStringLiteral("wav"),
                             filterIndex, QStringLiteral("Recorded"), QStringLiteral("wav"), startFolder);
  // With no path chosen, nothing changes.
  if (path.isEmpty()) return;

  if (paths.ExistFile(path)) {
    const int answer =
        forms::msgBox(path + QLatin1Char(' ') +
                          TranslateText(QStringLiteral("already exists.\r\nDo you want to replace it?")),
                      forms::kMbYesNo + forms::kMbIconExclamation,
                      TranslateText(QStringLiteral("Save Recorded wav File as")));
    if (answer != forms::kIdYes) return;
    QFile::remove(path);
    // If the old file is still there after the removal, nothing is saved or inserted.
    if (paths.ExistPath(path)) return;
  }

  // Any result but 1 keeps the recording and its enabled buttons, so the user can try again.
  if (AudioRecorder1->SaveRecordedAs(paths.BuildPathAndArguments(path, QString())) != 1) return;
  host_.insertPlayLine(path);
  // Once saved and inserted, the recording is closed, and play and insert stay grey until a new
  // one is made.
  AudioRecorder1->CloseRecorder();
  recordingSession_.stopRecording();
  CommandPlayRec->setEnabled(false);
  CommandInsertRec->setEnabled(false);
}
