// `KelCommonDialog`: the program's Open and Save As file dialogs.
//
// The dialogs come from forms::dialogs() (Qt's dialogs, or a script in tests); their answer is
// taken in the platform's result form: one path, or the folder followed by each name, every part
// closed by a NUL, in a buffer of 2048 characters. A choice that does not fit fails like Cancel.
// Filters are pairs of description and patterns, each part closed by a NUL:
//   "Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0"
#pragma once

#include <msgwin/msgwin.h>
#include <QString>
#include <QStringList>
#include <cstdint>

class KelCommonDialog {
 public:
  // The number of files chosen; 0 (and an empty array) when cancelled.
  int16_t OpenFileEx(QStringList& Out_PathFileSelected, msgwin::Hwnd In_hWndOwner,
                     const QString& In_DialogTitle, const QString& In_Filter, int16_t& In_Out_FilterIndex,
                     const QString& In_DefaultFileName, const QString& In_DefaultExtension,
                     const QString& In_StartDirectory);
  // The chosen path, or "" when cancelled.
  void OpenFile(QString& Out_PathFileSelected, msgwin::Hwnd In_hWndOwner, const QString& In_DialogTitle,
                const QString& In_Filter, int16_t& In_Out_FilterIndex, const QString& In_DefaultFileName,
                const QString& In_DefaultExtension, const QString& In_StartDirectory);
  int16_t SaveFileEx(QStringList& Out_PathFileSelected, msgwin::Hwnd In_hWndOwner,
                     const QString& In_DialogTitle, const QString& In_Filter, int16_t& In_Out_FilterIndex,
                     const QString& In_DefaultFileName, const QString& In_DefaultExtension,
                     const QString& In_StartDirectory);
  void SaveFile(QString& Out_PathFileSelected, msgwin::Hwnd In_hWndOwner, const QString& In_DialogTitle,
                const QString& In_Filter, int16_t& In_Out_FilterIndex, const QString& In_DefaultFileName,
                const QString& In_DefaultExtension, const QString& In_StartDirectory);

  static constexpr int kMaxFile = 2048;

 private:
  int16_t ShowFileDialog(bool save, bool multiSelect, QStringList& Out_PathFileSelected,
                         msgwin::Hwnd In_hWndOwner, const QString& In_DialogTitle, const QString& In_Filter,
                         int16_t& In_Out_FilterIndex, const QString& In_DefaultFileName,
                         const QString& In_DefaultExtension, const QString& In_StartDirectory);
};
