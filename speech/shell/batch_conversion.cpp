// File > Batch Conversion...: renders each chosen document to an audio file beside it, one after
// another, through the speech controller's render request, waiting for each while the window runs.
#include <core/beep.h>
#include <core/event_wait.h>
#include <forms/dialogs.h>

#include <QElapsedTimer>

#include "documents/document_import.h"
#include "encoder/mp3_encoder.h"
#include "settings/kel_path_manager.h"
#include "shell/batch_output_names.h"
#include "shell/form1.h"
#include "support/multi_lang.h"

using MultiLang::TranslateText;

void Form1::sleepProcessingMessages(int milliseconds) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < milliseconds)
    core::processEventsWaitingAtMost(static_cast<int>(milliseconds - waited.elapsed()) + 1);
}

void Form1::menuBatchConversion_Click() {
  // The batch empties the editor.
  if (!MayDropEditedText()) return;
  SetDocumentPath(QString());
  const QStringList paths = AskForDocuments(/*several=*/true);
  if (paths.isEmpty()) return;
  controls().Text1->setText(QString());
  core::beeper().beep(4000, 100);

  KelPathManager pathManager;
  const QStringList outputBases = BatchOutputBases(paths);
  int16_t converted = 0;
  QStringList notRendered;
  for (qsizetype i = 0; i < paths.size(); ++i) {
    const QString& path = paths[i];
    if (!pathManager.ExistPath(path)) return;
    const DocumentImport::ImportedDocument document = ImportDocumentFile(path);
    if (document.outcome == DocumentImport::ImportOutcome::CannotOpen) return;
    if (document.outcome != DocumentImport::ImportOutcome::Read) continue;  // the converter said why

    const RenderTarget target{RenderKind::Batch, outputBases[i],
                              Mp3Encoder::IsPresent() ? AudioFileType::Mp3 : AudioFileType::Wav};
    document_.setScriptDocument(path);
    Speech->render(document.text, target, renderMenus_.renderOptionsFromMenus());
    TimerSpeech_Timer();
    // The set-up runs in this tick: a render that did not start leaves the controller idle.
    bool started = Speech->state() == State::Rendering;
    while (Speech->busy()) {
      sleepProcessingMessages(100);
      if (run_.closing()) return;
      started = started || Speech->state() == State::Rendering;
    }
    if (Speech->renderJob().target().kind == RenderKind::Interactive)
      break;  // the user aborted this render: the batch ends here
    // Counted only when its audio is where it was asked to be; a render that did not start is named.
    if (started && Speech->renderJob().wroteEverything())
      ++converted;
    else if (!started)
      notRendered << pathManager.GetFileName(path);
  }
  document_.setScriptDocument(QString());

  core::beeper().beep(3000, 200);
  sleepProcessingMessages(100);
  core::beeper().beep(3000, 200);
  if (converted == 0 && notRendered.isEmpty()) return;
  QString message = QString::number(converted) + QStringLiteral(" ") +
                    TranslateText(QStringLiteral("Batch conversions accomplished."));
  if (!notRendered.isEmpty())
    message += QStringLiteral("\r\n\r\n") + TranslateText(QStringLiteral("Not converted:")) +
               QStringLiteral("\r\n") + notRendered.join(QStringLiteral("\r\n"));
  forms::msgBox(message, forms::kMbIconInformation, QStringLiteral("Orabel"));
}
