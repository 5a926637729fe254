// The question before edited text goes: closing the window (its close button, Alt+F4, File > Exit,
// a restart in another language, a script's CLOSE), File > New, Open..., Batch Conversion... and a
// dropped document. Save is the default button (Enter), Cancel answers Esc, and the letters of the
// captions press their buttons.
#include <forms/dialogs.h>

#include "settings/kel_path_manager.h"
#include "shell/form1.h"
#include "support/multi_lang.h"

using MultiLang::TranslateText;

namespace {

forms::MessageBoxRequest question(const QString& documentPath) {
  forms::MessageBoxRequest request;
  request.prompt =
      documentPath.isEmpty()
          ? TranslateText(QStringLiteral("The text has not been saved. Do you want to save it?"))
          : TranslateText(QStringLiteral("The text of %1 has changed. Do you want to save the changes?"))
                .arg(KelPathManager().GetFileName(documentPath));
  request.style = forms::kMbYesNoCancel | forms::kMbIconExclamation;
  request.title = QStringLiteral("Orabel");
  request.buttonCaptions = {TranslateText(QStringLiteral("&Save")),
                            TranslateText(QStringLiteral("Do&n't Save")),
                            TranslateText(QStringLiteral("Cancel"))};
  return request;
}

}  // namespace

bool Form1::MayDropEditedText() {
  // Nobody could have typed into a window that is not seen.
  if (!run_.windowSeen() || !isVisible() || !document_.edited(controls().Text1->text())) return true;
  const int answer = forms::msgBox(question(document_.path()));
  if (answer == forms::kIdNo) return true;
  if (answer != forms::kIdYes) {
    controls().Text1->SetFocus();
    return false;
  }
  saveEditedText();
  // A save that failed, was cancelled or was refused has said so; the text stays.
  return !document_.edited(controls().Text1->text());
}

void Form1::saveEditedText() {
  if (savesInPlace())
    menuSaveTextFile_Click();
  else
    menuSaveTextFileAs_Click();
}

void Form1::Form_QueryUnload(int& cancel, int /*unloadMode*/) {
  if (!run_.closingUnasked() && !MayDropEditedText()) cancel = 1;
}
