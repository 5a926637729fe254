// Message boxes and common file dialogs, behind one replaceable service.
//
//   DialogService    what the program asks: a message box, an Open or Save As file dialog
//   dialogs()        the service in use: Qt's boxes on a real display; on a headless platform
//                    (offscreen, minimal) nothing is shown and the default answer comes back
//   ScriptedDialogs  a service for tests: answers from a queue and records every request
//   msgBox           the message box call of forms code, with its style and result numbers
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

class QWidget;

namespace forms {

// Message box styles: one button set, plus an icon, plus a default button.
inline constexpr int kMbOkOnly = 0;
inline constexpr int kMbOkCancel = 1;
inline constexpr int kMbAbortRetryIgnore = 2;
inline constexpr int kMbYesNoCancel = 3;
inline constexpr int kMbYesNo = 4;
inline constexpr int kMbRetryCancel = 5;
inline constexpr int kMbIconCritical = 16;
inline constexpr int kMbIconQuestion = 32;
inline constexpr int kMbIconExclamation = 48;
inline constexpr int kMbIconInformation = 64;
inline constexpr int kMbDefaultButton2 = 256;
inline constexpr int kMbDefaultButton3 = 512;

// Message box answers.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

struct MessageBoxRequest {
  QString prompt;
  int style = kMbOkOnly;
  QString title;
  // Captions in place of the buttons' own, in the style's order ("&Save", "Do&n't Save",
  // "Cancel" for Yes, No, Cancel); an "&" marks the key that presses the button. Empty: their own.
  QStringList buttonCaptions = {};
};

// The answer a box gives when nobody is there to click: its default button.
int defaultMessageBoxAnswer(int style);

struct FileFilter {
  QString description;  // "Text files (*.txt)"
  QString patterns;     // "*.txt;*.text"
};

struct FileDialogRequest {
  bool save = false;
  bool multiSelect = false;
  bool fileMustExist = false;
  QWidget* owner = nullptr;
  QString title;  // "" for the dialog's own
  QList<FileFilter> filters;
  int filterIndex = 1;  // counted from 1
  QString defaultFileName;
  QString defaultExtension;  // without the dot; "" for none
  QString startDirectory;    // "" for the dialog's own
};

struct FileDialogAnswer {
  bool accepted = false;
  QStringList files;    // full paths, in the dialog's order
  int filterIndex = 0;  // the filter last chosen, counted from 1
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  virtual int messageBox(const MessageBoxRequest& request) = 0;
  virtual FileDialogAnswer fileDialog(const FileDialogRequest& request) = 0;
};

DialogService& dialogs();
// Installs a service (not owned); nullptr goes back to the platform's own.
void setDialogs(DialogService* service);

int msgBox(const QString& prompt, int style = kMbOkOnly, const QString& title = {});
int msgBox(const MessageBoxRequest& request);

class ScriptedDialogs : public DialogService {
 public:
  // Installs itself for its lifetime.
  ScriptedDialogs();
  ~ScriptedDialogs() override;

  void answerMessageBox(int answer) { boxAnswers.push_back(answer); }
  void answerFileDialog(FileDialogAnswer answer) { fileAnswers.push_back(std::move(answer)); }

  // An empty queue answers as a headless run does: the default button, or Cancel.
  int messageBox(const MessageBoxRequest& request) override;
  FileDialogAnswer fileDialog(const FileDialogRequest& request) override;

  std::deque<int> boxAnswers;
  std::deque<FileDialogAnswer> fileAnswers;
  std::vector<MessageBoxRequest> boxRequests;
  std::vector<FileDialogRequest> fileRequests;

 private:
  DialogService* previous_;
};

}  // namespace forms
