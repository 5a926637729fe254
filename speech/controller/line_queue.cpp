#include "controller/line_queue.h"

namespace {

QString withoutTabs(QStringView piece) {
  QString entry = piece.toString();
  entry.replace(QLatin1Char('\t'), QLatin1Char(' '));
  return entry;
}

bool isBlank(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool endsSentence(QChar c) {
  return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?');
}

// Length of the entry cut off the front of a line longer than an entry. A cut inside a word makes
// the voice pause there and say the word as two, so the line is cut after the last sentence end
// followed by a blank, else after the last blank; only a run with no blank is cut at the limit.
qsizetype cutLength(QStringView line) {
  qsizetype lastBlank = 0;
  for (qsizetype at = LineQueue::kMaxEntryLength - 1; at > 0; --at) {
    if (!isBlank(line[at])) continue;
    if (endsSentence(line[at - 1])) return at + 1;
    if (lastBlank == 0) lastBlank = at + 1;
  }
  return lastBlank > 0 ? lastBlank : LineQueue::kMaxEntryLength;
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
      const qsizetype cut = cutLength(piece);
      Lines.append(withoutTabs(piece.first(cut)));
      LineStarts.push_back(start);
      piece = piece.sliced(cut);
      start += static_cast<int32_t>(cut);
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
