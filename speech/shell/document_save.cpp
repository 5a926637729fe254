// Writing the editor text back: Save text file (the document in its own format) and Save text
// file as... (a .txt file that becomes the document). A file is replaced only once its new
// content is complete on disk, so a failed save leaves the document as it was.
#include <core/atomic_file.h>
#include <core/text_codec.h>
#include <forms/dialogs.h>

#include <QStringList>

#include "dialogs/kel_common_dialog.h"
#include "documents/document_converters.h"
#include "documents/document_import.h"
#include "documents/line_ends.h"
#include "settings/kel_path_manager.h"
#include "shell/form1.h"
#include "support/multi_lang.h"
#include "support/write_failure.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The page holds the text as text: markup characters typed by the user must not become markup.
QString htmlPage(const QString& text) {
  return QStringLiteral("<html>") + kCrLf + QStringLiteral("<body>") + kCrLf + text.toHtmlEscaped() + kCrLf +
         QStringLiteral("</body>") + kCrLf + QStringLiteral("</html>") + kCrLf;
}

// The file keeps the form it was read in: its line ends, and the UTF-8 mark in front if it had one.
// 0, or the errno of the failed write.
int writeText(const QString& path, const QString& content, const OpenDocument& form) {
  const std::string text = core::toAnsi(LineEnds::FromEditor(content, form.lineEnds()));
  int error = 0;
  core::writeFileAtomically(core::toAnsi(path), form.utf8Mark() ? "\xEF\xBB\xBF" + text : text, &error);
  return error;
}

void reportWriteFailure(const QString& path, int error, const QString& title) {
  forms::msgBox(writeFailureMessage(path, error), forms::kMbOkOnly | forms::kMbIconExclamation,
                MultiLang::TranslateText(title));
}

}  // namespace

namespace {

using Kind = DocumentImport::DocumentKind;

bool isConverted(Kind kind) {
  return kind == Kind::Html || kind == Kind::Rtf || kind == Kind::Doc;
}

}  // namespace

// What the document was read as decides, not its name: a .txt file that holds rich text was
// converted like any .rtf, and a text read as it stands is written back as it stands.
bool Form1::savesInPlace() const {
  if (document_.path().isEmpty()) return false;
  const QString extension = KelPathManager().GetExtension(document_.path()).toLower();
  return (document_.kind() == Kind::Text && extension == QLatin1String(".txt")) ||
         isConverted(document_.kind());
}

void Form1::menuSaveTextFile_Click() {
  if (document_.path().isEmpty()) return;
  const QString title = QString::fromUtf8(MultiLang::Translatable("Save Text File"));
  const Kind kind = document_.kind();
  const QString extension = KelPathManager().GetExtension(document_.path()).toLower();
  const bool converted = isConverted(kind);
  if (!savesInPlace()) {
    forms::msgBox(
        MultiLang::TranslateText(QStringLiteral("It's impossible to save this file to its original format.")),
        forms::kMbOkOnly | forms::kMbIconExclamation, MultiLang::TranslateText(title));
    controls().Text1->SetFocus();
    return;
  }
  const QString text = controls().Text1->text();
  if (converted) {
    // A document read through a converter loses its formatting when written back: an unchanged
    // one is not written at all, and a changed one only when the user says so.
    if (document_.unchanged(text)) {
      controls().Text1->SetFocus();
      return;
    }
    if (!userAllowsFlattening(title)) {
      KelPathManager pathManager;
      saveTextFileAs(pathManager.RemoveExtension(pathManager.GetFileName(document_.path())) +
                     QStringLiteral(".txt"));
      return;
    }
  }
  bool written = true;
  // A word processor's .doc stays one, also when it held rich text.
  if (extension == QLatin1String(".doc")) {
    written = DocumentImport::SaveDocText(document_.path(), text) == 0;
  } else if (const int error =
                 writeText(document_.path(), kind == Kind::Html ? htmlPage(text) : text, document_)) {
    written = false;
    reportWriteFailure(document_.path(), error, title);
  }
  if (written) document_.saved(text);
  controls().Text1->SetFocus();
}

bool Form1::userAllowsFlattening(const QString& title) {
  const QString question =
      MultiLang::TranslateText(
          QStringLiteral(
              "Saving replaces %1 with the editor's plain text; its formatting is lost. Replace it?"))
          .arg(KelPathManager().GetFileName(document_.path()));
  // No is the default, so a run that shows no window never replaces the document.
  return forms::msgBox(question, forms::kMbYesNo | forms::kMbIconExclamation | forms::kMbDefaultButton2,
                       MultiLang::TranslateText(title)) == forms::kIdYes;
}

void Form1::menuSaveTextFileAs_Click() {
  KelPathManager pathManager;
  saveTextFileAs(document_.path().isEmpty()
                     ? QStringLiteral("Ora-bel")
                     : pathManager.RemoveExtension(pathManager.GetFileName(document_.path())));
}

void Form1::saveTextFileAs(const QString& defaultName) {
  KelPathManager pathManager;
  const QString filter = MultiLang::TranslateText(QStringLiteral("Txt File (*.txt)")) + QChar(0) +
                         QStringLiteral("*.txt") + QChar(0);
  // The dialog starts from the remembered audio file type, but choosing a text file must not
  // change which audio type is remembered.
  int16_t filterIndex = static_cast<int16_t>(Speech->outputFileType());
  QStringList paths;
  KelCommonDialog().SaveFileEx(
      paths, msgwin::attachWidget(this), MultiLang::TranslateText(QStringLiteral("Save Text File as...")),
      filter, filterIndex, defaultName, QString(), dialogFolders_.startFolder(document_.path()));
  if (paths.isEmpty()) {
    controls().Text1->SetFocus();
    return;
  }
  dialogFolders_.remember(paths[0]);
  QString path = paths[0];
  if (pathManager.GetExtension(path).toLower() != QLatin1String(".txt")) path += QStringLiteral(".txt");

  const QString title = QString::fromUtf8(MultiLang::Translatable("Save Text File as"));
  if (pathManager.ExistPath(path)) {
    const QString question =
        path + QStringLiteral(" ") +
        MultiLang::TranslateText(QStringLiteral("already exists.\r\nDo you want to replace it?"));
    if (forms::msgBox(question, forms::kMbYesNo | forms::kMbIconExclamation,
                      MultiLang::TranslateText(title)) != forms::kIdYes) {
      return;
    }
  }
  if (const int error = writeText(path, controls().Text1->text(), document_)) {
    reportWriteFailure(path, error, title);
    controls().Text1->SetFocus();
    return;
  }
  SetDocumentPath(path, document_.lineEnds(), DocumentImport::DocumentKind::Text, document_.utf8Mark());
  controls().Text1->SetFocus();
}
