// The last step of start-up: reopen the last document, or open the document of
// the command line and leave it in the editor, read it aloud or render it to an
// audio file; "/hidden" does all of it without a visible window. The reading
// and rendering are the speech controller's: this posts the request, which the
// first tick after start-up takes.
#include "shell/form1.h"

bool Form1::OpenDocumentAtStartup(const QString& path, bool minimise) {
  if (!PathManager->ExistPath(path)) return false;
  const DocumentImport::ImportedDocument document = ImportDocumentFile(path);
  if (document.outcome != DocumentImport::ImportOutcome::Read) return false;
  const QString& text = document.text;
  Text1->setText(QString());
  Text1->setBufferSize(static_cast<int>(text.size()) + 32000);
  Text1->setText(text);
  if (minimise) setWindowState(forms::WindowState::Minimized);
  if (!text.isEmpty()) {
    SetDocumentPath(path, document.lineEnds);
    menuSaveTextFile->setEnabled(true);
  }
  return true;
}

void Form1::ActOnCommandLine(const CommandLineRequest& request) {
  using Kind = CommandLineRequest::Kind;
  if (request.kind == Kind::Empty) {
    if (menuAutoLoad->checked()) {
      const QString path = LastSavedFilename.trimmed();
      if (!path.isEmpty() && OpenDocumentAtStartup(path, false) && LastCursorPosition < Text1->Length() &&
          !HiddenMode) {
        Text1->SetFocus();
        Text1->setSelStart(LastCursorPosition);
        Text1->ScrollToActualPos();
      }
    } else if (!HiddenMode) {
      Text1->SetFocus();
    }
    return;
  }

  if (request.hidden) {
    HiddenMode = true;
    hide();
  }
  bool posted = false;
  if (request.kind == Kind::Open || request.kind == Kind::Play) {
    const bool play = request.kind == Kind::Play;
    if (OpenDocumentAtStartup(request.documentPath, play)) {
      if (!HiddenMode) Text1->SetFocus();
      if (play) {
        SpeakButton_Click();
        posted = Text1->Length() > 0;
      }
    }
  } else if (request.kind == Kind::Render) {
    if (OpenDocumentAtStartup(request.documentPath, false)) {
      const RenderTarget target{RenderKind::CommandLine, request.outputBase,
                                request.renderAsWav ? AudioFileType::Wav : AudioFileType::Mp3};
      Speech->render(Text1->text(), target, renderOptionsFromMenus());
      posted = !Text1->text().isEmpty();
    }
  }
  // A hidden run with nothing to speak or render would stay invisible for ever.
  if (HiddenMode && !posted) {
    ExitCode = 1;
    unload();
  }
}
