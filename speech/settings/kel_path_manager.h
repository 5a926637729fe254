// File paths and command lines taken apart and tested, string in, string out. Folders are
// separated by "/"; a path that starts with "/" has the root "/", any other path is relative.
// No member fails loudly: tests answer false, text functions give what is left of their input.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class KelPathManager {
 public:
  // Three members work in a fixed buffer of this many characters, like the platform's own path
  // buffers (PATH_MAX on this system).
  static constexpr int kMaxPath = 4096;

  bool KillFile(const QString& In_FilePath);
  // The extension with its "." ("" when there is none); a "." before the last "/" or blank does not count.
  QString GetExtension(const QString& In_Path);
  QString RemoveExtension(const QString& In_Path);
  // The last component; a trailing "/" stays with it ("/docs/sub/" gives "sub/").
  QString GetFileName(const QString& In_Path);
  // "/" for an absolute path, "" for a relative one.
  QString GetRoot(const QString& In_Path);
  // The path without its file name, keeping the trailing "/".
  QString GetPath(const QString& In_Path);
  // The parent folder without a trailing "/".
  QString GetUpperPath(const QString& In_Path);
  void PathSplit(const QString& In_Path, QString& Out_PathRoot, QString& Out_PathMedium,
                 QString& Out_DirOrFileName);
  // The path, quoted when it holds a blank, then a blank and the arguments when there are any.
  QString BuildPathAndArguments(const QString& In_Path, const QString& In_Arguments);
  // Splits at the first blank outside double quotes; the path loses its enclosing quotes.
  void GetPathAndArguments(const QString& In_PathAndArguments, QString& Out_Path, QString& Out_Arguments);
  // %NAME% replaced by the environment variable NAME (unknown names stay as written); "" when the
  // result does not fit the path buffer.
  QString GetPathFromPathWithEnvironment(const QString& In_PathWithEnvironment);
  // Wildcards "*" and "?", letter case ignored, several masks separated by ";".
  bool ValidatePathMask(const QString& In_Path, const QString& in_Mask);
  void AddBackSlash(QString& In_Out_Path);
  void RemoveBackSlash(QString& In_Out_Path);
  bool ExistPath(const QString& Path);
  bool ExistDirectory(const QString& Path);
  bool ExistFile(const QString& Path);
  // Splits a command line at blanks outside double quotes, dropping the quotes; the count of
  // arguments, 0 (and Out_Argument untouched) for a blank line.
  int16_t SplitPathArguments(const QString& In_Arguments, QStringList& Out_Argument);

 private:
  QString CStringToText(const QString& text, int from);
  void UnquoteSpaces(QString& text);
  void RemoveArgs(QString& text);
  void TrimAtNull(QString& text);
};
