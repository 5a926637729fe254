// The last step of start-up: reopen the last document, or open the document of
// the command line and leave it in the editor, read it aloud or render it to an
// audio file; "/hidden" does all of it without a visible window. The reading
// and rendering are the speech controller's: this posts the request, which the
// first tick after start-up takes.
#include <forms/dialogs.h>

#include "shell/form1.h"
#include "support/multi_lang.h"

namespace {

void tell(const QString& message) {
  forms::msgBox(message, forms::kMbOkOnly | forms::kMbIconExclamation, QStringLiteral("Orabel"));
}

}  // namespace

bool Form1::OpenDocumentAtStartup(const QString& path, bool minimise, bool reportMissing) {
  if (!PathManager->ExistPath(path)) {
    if (reportMissing)
      tell(path + QStringLiteral(": ") + MultiLang::TranslateText(QStringLiteral("no such file")));
    return false;
  }
  const DocumentImport::ImportedDocument document = ImportDocumentFile(path);
  if (document.outcome == DocumentImport::ImportOutcome::CannotOpen && reportMissing)
    tell(path + QStringLiteral(": ") + MultiLang::TranslateText(QStringLiteral("the file cannot be read")));
  if (document.outcome != DocumentImport::ImportOutcome::Read) return false;
  const QString& text = document.text;
  replaceEditorText(text, path);
  if (minimise) setWindowState(forms::WindowState::Minimized);
  if (!text.isEmpty()) {
    SetDocumentPath(path, document.lineEnds, document.kind, document.utf8Mark);
    controls().menuSaveTextFile->setEnabled(true);
  }
  return true;
}

// A render over its own document would destroy what it reads: refused before anything is written.
bool Form1::renderOutputIsFree(const CommandLineRequest& request) {
  const QString output = request.outputFile();
  if (!isSameFile(output, request.documentPath)) return true;
  tell(output + QStringLiteral(": ") +
       MultiLang::TranslateText(
           QStringLiteral("this is the document itself; the audio must go to another file. "
                          "Nothing was written.")));
  return false;
}

void Form1::ActOnCommandLine(const CommandLineRequest& request) {
  using Kind = CommandLineRequest::Kind;
  if (request.kind == Kind::Empty) {
    if (controls().menuAutoLoad->checked()) {
      const QString path = lastSavedFilename_.trimmed();
      if (!path.isEmpty() && OpenDocumentAtStartup(path, false, /*reportMissing=*/false) &&
          lastCursorPosition_ < controls().Text1->Length() && !run_.hiddenRun()) {
        controls().Text1->SetFocus();
        controls().Text1->setSelStart(lastCursorPosition_);
        controls().Text1->ScrollToActualPos();
      }
    } else if (!run_.hiddenRun()) {
      controls().Text1->SetFocus();
    }
    return;
  }

  if (request.hidden) {
    run_.setHidden(true);
    hide();
  }
  bool posted = false;
  if (request.kind == Kind::Open || request.kind == Kind::Play) {
    const bool play = request.kind == Kind::Play;
    if (OpenDocumentAtStartup(request.documentPath, play)) {
      if (!run_.hiddenRun()) controls().Text1->SetFocus();
      if (play) {
        SpeakButton_Click();
        posted = controls().Text1->Length() > 0;
      }
    }
  } else if (request.kind == Kind::Render) {
    if (renderOutputIsFree(request) && OpenDocumentAtStartup(request.documentPath, false)) {
      const RenderTarget target{RenderKind::CommandLine, request.outputBase,
                                request.renderAsWav ? AudioFileType::Wav : AudioFileType::Mp3,
                                request.documentPath};
      Speech->render(controls().Text1->text(), target, renderMenus_.renderOptionsFromMenus());
      posted = !controls().Text1->text().isEmpty();
      // The render starts at the event loop's first turn, not a timer period later.
      if (posted)
        run_.kick();
      else
        tell(request.documentPath + QStringLiteral(": ") +
             MultiLang::TranslateText(QStringLiteral("the document is empty; there is nothing to render")));
    } else if (!run_.hiddenRun()) {
      // Nothing will be rendered: the window stays, but the run did not do what it was asked.
      run_.reportExitStatus(kExitNotDone);
    }
  }
  if (run_.hiddenRun() && request.kind == Kind::Open)
    tell(request.documentPath + QStringLiteral(": ") +
         MultiLang::TranslateText(QStringLiteral(
             "without a window there is nothing to do with the document; add /play, /wav or /mp3")));
  if (run_.hiddenRun() && request.kind == Kind::None)
    tell(
        MultiLang::TranslateText(QStringLiteral("the command line is not understood; use: orabel [/hidden] "
                                                "[/play | /wav | /mp3] document [output]")));
  // A hidden run with nothing to speak or render would stay invisible for ever.
  if (run_.hiddenRun() && !posted) {
    run_.reportExitStatus(kExitNotDone);
    unload();
  }
}
