// Where the program's file dialogs open: in the document's folder; without a document, in the
// folder of the file last chosen or opened; before any, in the home folder. Never in the
// program's working folder, which means nothing to the user.
#pragma once

#include <QString>

class DialogFolders {
 public:
  QString startFolder(const QString& documentPath) const;
  // A file the user chose in a dialog, or a document that was opened.
  void remember(const QString& path);

 private:
  QString last_;
};
