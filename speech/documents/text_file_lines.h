// The lines of the program's small data files (conversion tables, custom tags): a line ends at
// CR LF, LF or a lone CR, so files written on any system read alike.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace TextFileLines {

QStringList Split(const QString& text);
// The ANSI bytes of a file decoded and split.
QStringList FromAnsiBytes(const QByteArray& bytes);
// The text without leading and trailing blanks (spaces only; tabs and line breaks stay).
QString TrimSpaces(const QString& text);

}  // namespace TextFileLines
