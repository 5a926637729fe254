/*
 * Splits text into lines at CR LF, LF or a lone CR, decodes ANSI bytes before splitting, and trims
 * spaces from both ends of a line.
 */
#include "documents/text_file_lines.h"

#include <core/text_codec.h>

namespace TextFileLines {

QStringList Split(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.append(text.mid(start, i - start));
    // CR followed by LF is one line end, so "a\r\nb" gives "a" and "b" with no empty line between.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // A trailing line end adds no empty last line: "a\n" gives just "a", and empty text gives no
  // lines.
  if (start < text.size()) lines.append(text.mid(start));
  return lines;
}

QStringList FromAnsiBytes(const QByteArray& bytes) {
  return Split(core::fromAnsi(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
}

QString TrimSpaces(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return text.mid(first, last - first);
}

}  // namespace TextFileLines
