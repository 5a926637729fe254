#include "controller/line_queue.h"

namespace {

QString withoutTabs(QStringView piece) {
  QString entry = piece.toString();
  entry.replace(QLatin1Char('\t'), QLatin1Char(' '));
  return entry;
}

}  // namespace

void LineQueue::split(const QString& text) {
  clear();
  if (text.isEmpty()) return;

  const QStringView whole(text);
  int32_t start = 1;
  qsizetype from = 0;
  while (true) {
    const qsizetype lineEnd = whole.indexOf(u"\r\n", from);
    QStringView piece = whole.mid(from, lineEnd < 0 ? -1 : lineEnd - from);
    while (piece.size() > kMaxEntryLength) {
      Lines.append(withoutTabs(piece.first(kMaxEntryLength)));
      LineStarts.push_back(start);
      piece = piece.sliced(kMaxEntryLength);
      start += kMaxEntryLength;
    }
    Lines.append(withoutTabs(piece));
    LineStarts.push_back(start);
    start += static_cast<int32_t>(piece.size()) + 2;

    if (lineEnd < 0) break;
    from = lineEnd + 2;
  }
  LineCount = static_cast<int32_t>(Lines.size());
}

void LineQueue::clear() {
  Lines.clear();
  LineStarts.clear();
  LineCount = 0;
}

bool LineQueue::isScriptLine(const QString& entry) {
  qsizetype at = 0;
  while (at < entry.size() && entry[at] == QLatin1Char(' ')) ++at;
  return at < entry.size() && entry[at] == QLatin1Char('#');
}
