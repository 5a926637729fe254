/*
 * Routes message boxes and file dialogs through a replaceable DialogService. dialogs() returns the
 * service installed by setDialogs, or else the Qt-backed one. A message box style packs three
 * things: the low four bits pick the button set, the next four pick the icon, and the
 * default-button flags pick which button answers by default. On headless platforms no window
 * opens, and the default answer or an empty file answer comes back. ScriptedDialogs installs
 * itself for its lifetime, records every request and hands out queued answers. It restores the
 * previous service on destruction, so nested instances must end in reverse order of creation.
 */
#include "forms/dialogs.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace forms {
namespace {

QList<int> buttonsOf(int style) {
  // Only the low four bits choose the buttons; any value not listed gets a lone OK button.
  switch (style & 0xF) {
    case kMbOkCancel:
      return {kIdOk, kIdCancel};
    case kMbAbortRetryIgnore:
      return {kIdAbort, kIdRetry, kIdIgnore};
    case kMbYesNoCancel:
      return {kIdYes, kIdNo, kIdCancel};
    case kMbYesNo:
      return {kIdYes, kIdNo};
    case kMbRetryCancel:
      return {kIdRetry, kIdCancel};
    default:
      return {kIdOk};
  }
}

bool headless() {
  QString platform = QGuiApplication::platformName();
  // An empty platform name counts as headless too, so no box is shown before a platform is known.
  return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") || platform.isEmpty();
}

QString qtFilterOf(const FileFilter& f) {
  QString patterns = f.patterns;
  // Description "Text" with patterns "*.txt;*.log" becomes "Text (*.txt *.log)", since Qt
  // separates patterns with spaces.
  patterns.replace(QChar(';'), QChar(' '));
  return QStringLiteral("%1 (%2)").arg(f.description, patterns);
}

class PlatformDialogs : public DialogService {
 public:
  int messageBox(const MessageBoxRequest& r) override {
    if (headless()) return defaultMessageBoxAnswer(r.style);
    static const struct {
      int id;
      QMessageBox::StandardButton button;
    } kButtons[] = {{kIdOk, QMessageBox::Ok},         {kIdCancel, QMessageBox::Cancel},
                    {kIdAbort, QMessageBox::Abort},   {kIdRetry, QMessageBox::Retry},
                    {kIdIgnore, QMessageBox::Ignore}, {kIdYes, QMessageBox::Yes},
                    {kIdNo, QMessageBox::No}};
    QMessageBox box;
    box.setWindowTitle(r.title.isEmpty() ? QGuiApplication::applicationName() : r.title);
    box.setText(r.prompt);
    // Bits 4 to 7 choose the icon; a value not listed leaves the box without one.
    switch (r.style & 0xF0) {
      case kMbIconCritical:
        box.setIcon(QMessageBox::Critical);
        break;
      case kMbIconQuestion:
        box.setIcon(QMessageBox::Question);
        break;
      case kMbIconExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
      case kMbIconInformation:
        box.setIcon(QMessageBox::Information);
        break;
    }
    int defaultId = defaultMessageBoxAnswer(r.style);
    const QList<int> ids = buttonsOf(r.style);
    for (qsizetype i = 0; i < ids.size(); ++i) {
      for (const auto& b : kButtons) {
        if (b.id != ids[i]) continue;
        QAbstractButton* added = box.addButton(b.button);
        // Custom captions match the buttons by position in the set, not by button kind; extra
        // captions are ignored.
        if (i < r.buttonCaptions.size()) added->setText(r.buttonCaptions[i]);
        if (ids[i] == defaultId) box.setDefaultButton(static_cast<QPushButton*>(added));
      }
    }
    box.exec();
    // Maps the clicked standard button back to the program's answer id.
    for (const auto& b : kButtons)
      if (box.standardButton(box.clickedButton()) == b.button) return b.id;
    // Nothing matched, as when the box is closed from its title bar: Cancel if the set offers it,
    // otherwise the default answer.
    return buttonsOf(r.style).contains(kIdCancel) ? kIdCancel : defaultId;
  }

  FileDialogAnswer fileDialog(const FileDialogRequest& r) override {
    FileDialogAnswer answer;
    if (headless()) return answer;
    QFileDialog dialog(r.owner, r.title, r.startDirectory);
    dialog.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving allows any name; opening with multiSelect takes existing files, otherwise it is left
    // to fileMustExist.
    dialog.setFileMode(r.save            ? QFileDialog::AnyFile
                       : r.multiSelect   ? QFileDialog::ExistingFiles
                       : r.fileMustExist ? QFileDialog::ExistingFile
                                         : QFileDialog::AnyFile);
    // Callers ask before replacing a file themselves.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList filters;
    for (const auto& f : r.filters) filters << qtFilterOf(f);
    dialog.setNameFilters(filters);
    // filterIndex counts from 1; zero or an index past the list leaves Qt's first filter selected.
    if (r.filterIndex >= 1 && r.filterIndex <= filters.size())
      dialog.selectNameFilter(filters[r.filterIndex - 1]);
    if (!r.defaultExtension.isEmpty()) dialog.setDefaultSuffix(r.defaultExtension);
    if (!r.defaultFileName.isEmpty()) dialog.selectFile(r.defaultFileName);
    if (dialog.exec() != QDialog::Accepted) return answer;
    answer.accepted = true;
    answer.files = dialog.selectedFiles();
    // indexOf gives -1 for an unknown filter, which becomes 0 here and then falls back to the
    // index the caller asked for.
    answer.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (answer.filterIndex == 0) answer.filterIndex = r.filterIndex;
    return answer;
  }
};

PlatformDialogs platformDialogs;
DialogService* current = nullptr;

}  // namespace

int defaultMessageBoxAnswer(int style) {
  QList<int> buttons = buttonsOf(style);
  // DefaultButton3 is tested first; asking for a third button in a two-button set, such as YesNo,
  // falls back to the first, Yes.
  int n = (style & kMbDefaultButton3) ? 2 : (style & kMbDefaultButton2) ? 1 : 0;
  return buttons[n < buttons.size() ? n : 0];
}

DialogService& dialogs() {
  return current ? *current : platformDialogs;
}
void setDialogs(DialogService* service) {
  current = service;
}

int msgBox(const QString& prompt, int style, const QString& title) {
  return dialogs().messageBox({prompt, style, title});
}

int msgBox(const MessageBoxRequest& request) {
  return dialogs().messageBox(request);
}

// Remembers whatever service was current, even null, so the destructor can put it back.
ScriptedDialogs::ScriptedDialogs() : previous_(current) {
  setDialogs(this);
}
ScriptedDialogs::~ScriptedDialogs() {
  setDialogs(previous_);
}

int ScriptedDialogs::messageBox(const MessageBoxRequest& request) {
  boxRequests.push_back(request);
  // With the queue empty the box still answers, using the style's default button.
  if (boxAnswers.empty()) return defaultMessageBoxAnswer(request.style);
  int answer = boxAnswers.front();
  boxAnswers.pop_front();
  return answer;
}

FileDialogAnswer ScriptedDialogs::fileDialog(const FileDialogRequest& request) {
  fileRequests.push_back(request);
  // An empty queue gives a default-constructed answer, as a headless platform dialog does.
  if (fileAnswers.empty()) return {};
  FileDialogAnswer answer = fileAnswers.front();
  fileAnswers.pop_front();
  return answer;
}

}  // namespace forms
