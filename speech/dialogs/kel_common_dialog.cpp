/*
 * Puts forms::dialogs().fileDialog behind the platform's NUL-separated calling form.
 * ShowFileDialog turns the filter text into pairs, asks the dialog, rebuilds the answer as the
 * platform's buffer text, applies its length limit and blank trimming, then splits it back into
 * full paths. The four public calls differ only in the save and multi-select flags; the
 * single-path ones keep the first path or an empty string. The filter index is 1-based: 0 becomes
 * 1 before the dialog, and only a successful choice writes the chosen index back.
 */
#include "dialogs/kel_common_dialog.h"

#include <forms/dialogs.h>
#include <QDir>
#include <QFileInfo>

#include "support/multi_lang.h"

namespace {

// Parts are taken two at a time; an empty pair, the double NUL at the end, stops the list and an
// odd last part is ignored. "Text (*.txt)\0*.txt\0\0" splits into "Text (*.txt)", "*.txt", "", ""
// and gives one filter; no pair at all gives "All files".
QList<forms::FileFilter> parseFilter(const QString& filter) {
  QStringList parts = filter.split(QChar(u'\0'));
  QList<forms::FileFilter> filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty() && parts[i + 1].isEmpty()) break;
    filters.append({parts[i], parts[i + 1]});
  }
  if (filters.isEmpty())
    filters.append({MultiLang::TranslateText(QStringLiteral("All files (*.*)")), QStringLiteral("*.*")});
  return filters;
}

// The dialog's answer as the platform hands it back: one path, or the folder and each name.
QString platformAnswer(const QStringList& files) {
  // One file gives "path\0\0"; /d/a.txt and /d/b.txt give "/d\0a.txt\0b.txt\0\0", the folder taken
  // from the first file and each name relative to it.
  const QChar nul(u'\0');
  if (files.size() == 1) return files[0] + nul + nul;
  QDir folder = QFileInfo(files[0]).absoluteDir();
  QString answer = folder.path() + nul;
  for (const QString& f : files) answer += folder.relativeFilePath(f) + nul;
  return answer + nul;
}

}  // namespace

int16_t KelCommonDialog::ShowFileDialog(bool save, bool multiSelect, QStringList& Out_PathFileSelected,
                                        msgwin::Hwnd In_hWndOwner, const QString& In_DialogTitle,
                                        const QString& In_Filter, int16_t& In_Out_FilterIndex,
                                        const QString& In_DefaultFileName, const QString& In_DefaultExtension,
                                        const QString& In_StartDirectory) {
  // The change from 0 to 1 is kept even when the user cancels.
  if (In_Out_FilterIndex == 0) In_Out_FilterIndex = 1;
  forms::FileDialogRequest request;
  request.save = save;
  request.multiSelect = multiSelect;
  request.fileMustExist = !save;
  request.owner = msgwin::widgetOf(In_hWndOwner);
  request.title = In_DialogTitle;
  request.filters = parseFilter(In_Filter);
  request.filterIndex = In_Out_FilterIndex;
  // The default name is cut to 2047 characters, leaving room for the closing NUL.
  request.defaultFileName = In_DefaultFileName.left(kMaxFile - 1);
  request.defaultExtension = In_DefaultExtension;
  request.startDirectory = In_StartDirectory;

  Out_PathFileSelected.clear();
  forms::FileDialogAnswer answer = forms::dialogs().fileDialog(request);
  // Cancel or an empty answer returns 0 with the list already cleared.
  if (!answer.accepted || answer.files.isEmpty()) return 0;
  QString text = multiSelect ? platformAnswer(answer.files) : answer.files[0] + QChar(u'\0');
  // The platform fails a choice whose names do not fit its buffer.
  if (text.size() > kMaxFile - 1) return 0;
  // Blanks at both ends go, as the platform's answer is read from a buffer of blanks.
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  text = text.mid(begin, end - begin);
  // An answer of blanks only fails like Cancel.
  if (text.isEmpty()) return 0;
  In_Out_FilterIndex = static_cast<int16_t>(answer.filterIndex);
  // Drops the final NUL. A single choice "path\0" becomes "path"; "/d\0a.txt\0b.txt\0\0" becomes
  // "/d\0a.txt\0b.txt\0".
  text.chop(1);

  if (!multiSelect) {
    Out_PathFileSelected = {text};
    return 1;
  }
  QStringList parts = text.split(QChar(u'\0'));
  // One file from a multi-select dialog: "path\0\0" chopped to "path\0" splits into "path" and "",
  // so the part is the full path.
  if (parts.size() == 2 && parts[1].isEmpty()) {
    Out_PathFileSelected = {parts[0]};
    return 1;
  }
  QString folder = parts[0];
  if (!folder.endsWith(u'/')) folder += u'/';
  // Parts "/d", "a.txt", "b.txt", "" give /d/a.txt and /d/b.txt; the first part is the folder and
  // the last is the empty tail, so the count is 4 - 2 = 2.
  for (qsizetype i = 1; i + 1 < parts.size(); ++i) Out_PathFileSelected << folder + parts[i];
  return static_cast<int16_t>(parts.size() - 2);
}

int16_t KelCommonDialog::OpenFileEx(QStringList& Out_PathFileSelected, msgwin::Hwnd In_hWndOwner,
                                    const QString& In_DialogTitle, const QString& In_Filter,
                                    int16_t& In_Out_FilterIndex, const QString& In_DefaultFileName,
                                    const QString& In_DefaultExtension, const QString& In_StartDirectory) {
  return ShowFileDialog(false, true, Out_PathFileSelected, In_hWndOwner, In_DialogTitle, In_Filter,
                        In_Out_FilterIndex, In_DefaultFileName, In_DefaultExtension, In_StartDirectory);
}

int16_t KelCommonDialog::SaveFileEx(QStringList& Out_PathFileSelected, msgwin::Hwnd In_hWndOwner,
                                    const QString& In_DialogTitle, const QString& In_Filter,
                                    int16_t& In_Out_FilterIndex, const QString& In_DefaultFileName,
                                    const QString& In_DefaultExtension, const QString& In_StartDirectory) {
  // Save As also allows several names, like OpenFileEx.
  return ShowFileDialog(true, true, Out_PathFileSelected, In_hWndOwner, In_DialogTitle, In_Filter,
                        In_Out_FilterIndex, In_DefaultFileName, In_DefaultExtension, In_StartDirectory);
}

void KelCommonDialog::OpenFile(QString& Out_PathFileSelected, msgwin::Hwnd In_hWndOwner,
                               const QString& In_DialogTitle, const QString& In_Filter,
                               int16_t& In_Out_FilterIndex, const QString& In_DefaultFileName,
                               const QString& In_DefaultExtension, const QString& In_StartDirectory) {
  QStringList chosen;
  int16_t n = ShowFileDialog(false, false, chosen, In_hWndOwner, In_DialogTitle, In_Filter,
                             In_Out_FilterIndex, In_DefaultFileName, In_DefaultExtension, In_StartDirectory);
  // A count of 0 leaves an empty path.
  Out_PathFileSelected = n >= 1 ? chosen[0] : QString();
}

void KelCommonDialog::SaveFile(QString& Out_PathFileSelected, msgwin::Hwnd In_hWndOwner,
                               const QString& In_DialogTitle, const QString& In_Filter,
                               int16_t& In_Out_FilterIndex, const QString& In_DefaultFileName,
                               const QString& In_DefaultExtension, const QString& In_StartDirectory) {
  QStringList chosen;
  int16_t n = ShowFileDialog(true, false, chosen, In_hWndOwner, In_DialogTitle, In_Filter, In_Out_FilterIndex,
                             In_DefaultFileName, In_DefaultExtension, In_StartDirectory);
  Out_PathFileSelected = n >= 1 ? chosen[0] : QString();
}
