// The document behind the editor: New, Open..., Append..., a dropped file, the File menu's states
// and the window title that names the document.
#include <forms/dialogs.h>

#include <QCoreApplication>
#include <QStringList>

#include "dialogs/kel_common_dialog.h"
#include "settings/kel_path_manager.h"
#include "shell/editor_lines.h"
#include "shell/form1.h"
#include "support/editor_capacity.h"
#include "support/multi_lang.h"

namespace {

const QString kPlainTitle = QStringLiteral("Orabel (By Tobrel)");
// Placed between joined documents: a blank line, "#BREAK" and another blank line, all with CR LF
// line ends.
const QString kDocumentSeparator = QStringLiteral("\r\n\r\n#BREAK\r\n\r\n");
// Characters from which the editor takes a second or more to take a document in (about 8 MB of text).
constexpr qsizetype kSlowEditorText = qsizetype(8) << 20;

QString lowerExtension(const QString& path) {
  return KelPathManager().GetExtension(path).toLower();
}

// These two extensions are the ones for which Append and a dropped file skip the existence check.
bool isConvertedByOutsideProgram(const QString& extension) {
  return extension == QLatin1String(".doc") || extension == QLatin1String(".pdf");
}

}  // namespace

void Form1::connectDocumentCommands() {
  controls().menuNew->onClick = [this] { menuNew_Click(); };
  controls().menuOpen->onClick = [this] { menuOpen_Click(); };
  controls().menuAppend->onClick = [this] { menuAppend_Click(); };
  controls().menuSaveTextFile->onClick = [this] { menuSaveTextFile_Click(); };
  controls().menuSaveTextFileAs->onClick = [this] { menuSaveTextFileAs_Click(); };
  controls().menuFile->onOpening = [this] { menuFile_Click(); };
  controls().Text1->DraggedFile = [this](QString& fileName) { Text1_DraggedFile(fileName); };
  // A document that a script opens is recorded the same way as one opened from the menu.
  scriptActions_.documentOpened = [this](const QString& path,
                                         const DocumentImport::ImportedDocument& document) {
    SetDocumentPath(path, document.lineEnds, document.kind, document.utf8Mark);
  };
}

// The idle-priority menu option decides the priority passed to the import. A refused import shows
// its refusal message, and the document is returned whatever its outcome.
DocumentImport::ImportedDocument Form1::ImportDocumentFile(const QString& path) {
  const auto priority = controls().menuRunWithIdlePriority->checked() ? KelStartProgram::Priority::Idle
                                                                      : KelStartProgram::Priority::Normal;
  DocumentImport::ImportedDocument document = DocumentImport::ImportDocumentFile(path, priority);
  if (document.outcome == DocumentImport::ImportOutcome::Refused)
    forms::msgBox(document.refusal, forms::kMbOkOnly | forms::kMbIconExclamation, QStringLiteral("Orabel"));
  return document;
}

void Form1::SetDocumentPath(const QString& path, LineEnds::Style lineEnds, DocumentImport::DocumentKind kind,
                            bool utf8Mark) {
  // The editor's current text is recorded as the document's saved state, so the editor must
  // already hold the document's text. An empty path gives the plain title; any other path is
  // appended to it after " - ".
  document_.open(path, lineEnds, kind, controls().Text1->text(), utf8Mark);
  setCaption(path.isEmpty() ? kPlainTitle : kPlainTitle + QStringLiteral(" - ") + path);
  dialogFolders_.remember(path);
}

void Form1::appendToEditor(const QString& text) {
  // The buffer is sized for the current text, the appended text and the spare capacity before the
  // text is set.
  controls().Text1->setBufferSize(controls().Text1->Length() + text.size() + kEditorSpareCapacity);
  controls().Text1->setText(controls().Text1->text() + text);
}

void Form1::replaceEditorText(const QString& text, const QString& path) {
  // The editor is emptied first, so the old text is gone before a slow load starts.
  controls().Text1->setText(QString());
  const QString title = caption();
  const bool slow = text.size() >= kSlowEditorText;
  // From 8 << 20 = 8,388,608 characters, a "Loading" caption is shown. Events other than user
  // input are processed so the caption appears, and the old caption is restored afterwards. The
  // window is shown only when the run is not hidden.
  if (slow) {
    setCaption(kPlainTitle + QStringLiteral(" - ") + MultiLang::TranslateText(QStringLiteral("Loading")) +
               QStringLiteral(" ") + path + QStringLiteral("..."));
    if (!run_.hiddenRun()) show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  controls().Text1->setBufferSize(static_cast<int>(text.size()) + kEditorSpareCapacity);
  controls().Text1->setText(text);
  if (slow) setCaption(title);
}

QStringList Form1::AskForDocuments(bool several) {
  const QString title = MultiLang::TranslateText(QStringLiteral("Open File..."));
  // The filter is a description followed by the patterns, each ending in a NUL character.
  const QString filter =
      MultiLang::TranslateText(QStringLiteral("All supported formats (*.txt *.doc *.rtf *.html *.pdf)")) +
      QChar(0) + QStringLiteral("*.txt;*.doc;*.rtf;*.htm;*.html;*.pdf") + QChar(0);
  int16_t filterIndex = 0;
  QStringList paths;
  KelCommonDialog dialog;
  const msgwin::Hwnd owner = msgwin::attachWidget(this);
  const QString start = dialogFolders_.startFolder(document_.path());
  if (several) {
    dialog.OpenFileEx(paths, owner, title, filter, filterIndex, QString(), QString(), start);
  } else {
    QString path;
    dialog.OpenFile(path, owner, title, filter, filterIndex, QString(), QString(), start);
    if (!path.isEmpty()) paths << path;
  }
  // Only the first chosen path sets the remembered folder.
  if (!paths.isEmpty()) dialogFolders_.remember(paths[0]);
  return paths;
}

void Form1::menuNew_Click() {
  // Leaves everything as it is when MayDropEditedText returns false; otherwise it clears the
  // document, disables Save, empties the editor and records an empty saved state.
  if (!MayDropEditedText()) return;
  SetDocumentPath(QString());
  controls().menuSaveTextFile->setEnabled(false);
  controls().Text1->setText(QString());
  document_.loaded(QString());
}

void Form1::menuOpen_Click() {
  if (!MayDropEditedText()) return;
  // The document path is cleared before the dialog opens, so even a cancelled dialog leaves the
  // editor text without a document.
  SetDocumentPath(QString());
  const QStringList paths = AskForDocuments(/*several=*/true);
  if (!paths.isEmpty()) {
    controls().Text1->setText(QString());
    KelPathManager pathManager;
    bool lastRead = false;
    DocumentImport::ImportedDocument last;
    for (int i = 0; i < paths.size(); ++i) {
      // A missing file, or one that cannot be opened, ends the loop at once; documents appended
      // before it stay in the editor, and the saved state is not recorded.
      if (!pathManager.ExistPath(paths[i])) return;
      const DocumentImport::ImportedDocument document = ImportDocumentFile(paths[i]);
      if (document.outcome == DocumentImport::ImportOutcome::CannotOpen) {
        controls().Text1->SetFocus();
        return;
      }
      lastRead = document.outcome == DocumentImport::ImportOutcome::Read;
      // Refused and other outcomes that were not read are skipped, and the loop moves on to the
      // next file.
      if (!lastRead) continue;
      last = document;
      const bool isLast = i == paths.size() - 1;
      // Three read documents a, b and c give a, separator, b, separator, c.
      appendToEditor(isLast ? document.text : document.text + kDocumentSeparator);
    }
    // Documents joined in the editor are no document of their own, but their files keep them.
    document_.loaded(controls().Text1->text());
    // Only a single chosen file that was read becomes the document; several joined files leave no
    // document path.
    if (paths.size() == 1 && lastRead) SetDocumentPath(paths[0], last.lineEnds, last.kind, last.utf8Mark);
  }
  controls().Text1->SetFocus();
}

void Form1::menuAppend_Click() {
  // The editor text is kept, so no permission to drop it is asked; the text stops being a
  // document, though.
  SetDocumentPath(QString());
  const QStringList paths = AskForDocuments(/*several=*/false);
  if (paths.isEmpty()) {
    controls().Text1->SetFocus();
    return;
  }
  const QString& path = paths[0];
  if (!isConvertedByOutsideProgram(lowerExtension(path)) && !KelPathManager().ExistPath(path)) return;
  const DocumentImport::ImportedDocument document = ImportDocumentFile(path);
  if (document.outcome == DocumentImport::ImportOutcome::Read) {
    // A separator goes in front only when the editor already holds text.
    appendToEditor(controls().Text1->Length() > 0 ? kDocumentSeparator + document.text : document.text);
  }
  controls().Text1->SetFocus();
}

void Form1::menuFile_Click() {
  // The file commands are enabled only in the Ready display state; Append also needs text in the
  // editor, and Save needs a document path.
  const bool idle = status_.displayState() == DisplayStateId::Ready;
  for (forms::MenuItem* item : {controls().menuNew, controls().menuOpen, controls().menuBatchConversion,
                                controls().menuSaveTextFileAs, controls().menuSaveAudioFileAs}) {
    item->setEnabled(idle);
  }
  controls().menuAppend->setEnabled(idle && controls().Text1->Length() > 0);
  controls().menuSaveTextFile->setEnabled(idle && !document_.path().isEmpty());
  controls().Text1->SetFocus();
}

void Form1::Text1_DraggedFile(QString& FileName) {
  // Only reading aloud and listening are stopped. Any other state that is not Idle, such as a
  // hidden read-aloud, stays as it is, and the drop is then ignored by the state check below.
  const bool interactive = Speech->state() == State::Speaking || Speech->state() == State::Paused ||
                           Speech->state() == State::PausedListening || Speech->state() == State::Listening;
  // The stop makes way for the dropped file: a hidden read-aloud does not end here.
  if (interactive) Speech->stop();
  KelPathManager pathManager;
  if (Speech->state() != State::Idle || FileName.isEmpty() || pathManager.ExistDirectory(FileName)) return;

  const QString extension = lowerExtension(FileName);
  // A dropped audio file does not replace the text; a line that plays it is inserted at the caret.
  if (extension == QLatin1String(".wav") || extension == QLatin1String(".mp3")) {
    InsertLineAtCaret(*controls().Text1, PlayLine(FileName));
    return;
  }
  const bool plain = extension == QLatin1String(".txt") || extension == QLatin1String(".htm") ||
                     extension == QLatin1String(".html") || extension == QLatin1String(".rtf");
  // Other extensions are ignored, and .doc and .pdf skip the existence check.
  if (!plain && !isConvertedByOutsideProgram(extension)) return;
  if (plain && !pathManager.ExistPath(FileName)) return;
  if (!MayDropEditedText()) return;
  const DocumentImport::ImportedDocument document = ImportDocumentFile(FileName);
  if (document.outcome != DocumentImport::ImportOutcome::Read) return;
  // The text is replaced before SetDocumentPath, so the new text is recorded as the saved state.
  replaceEditorText(document.text, FileName);
  SetDocumentPath(FileName, document.lineEnds, document.kind, document.utf8Mark);
}
