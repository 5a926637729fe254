#include "controller/line_queue.h"

#include <sapi/markup_spans.h>

#include <algorithm>
#include <optional>
#include <vector>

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

// Where a piece of markup stands that the place `at` is inside of (past its first character);
// nothing when `at` is in the text between tags.
std::optional<sapi::MarkupSpan> markupAround(const std::vector<sapi::MarkupSpan>& markup, qsizetype at) {
  for (const sapi::MarkupSpan& span : markup)
    if (span.start < at && at < span.end) return span;
  return std::nullopt;
}

// Length of the entry cut off the front of a line longer than an entry. A cut inside a word makes
// the voice pause there and say the word as two, so the line is cut after the last sentence end
// followed by a blank, else after the last blank; only a run with no blank is cut at the limit. A
// cut inside a tag would have both halves read aloud: a blank in a tag is no place to cut, and
// a cut at the limit goes before a tag it would fall into.
qsizetype cutLength(QStringView line) {
  constexpr qsizetype kLimit = LineQueue::kMaxEntryLength;
  // Tags are short: those that reach past the limit start within a second entry's length of it.
  const std::vector<sapi::MarkupSpan> markup =
      sapi::markupSpans(line.first(std::min(line.size(), 2 * kLimit)).toString());
  qsizetype lastBlank = 0;
  for (qsizetype at = kLimit - 1; at > 0; --at) {
    if (!isBlank(line[at]) || markupAround(markup, at)) continue;
    if (endsSentence(line[at - 1])) return at + 1;
    if (lastBlank == 0) lastBlank = at + 1;
  }
  if (lastBlank > 0) return lastBlank;
  const std::optional<sapi::MarkupSpan> cutTag = markupAround(markup, kLimit);
  return cutTag && cutTag->start > 0 ? cutTag->start : kLimit;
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

int32_t LineQueue::startOutsideTag(const QString& entry, int32_t column) {
  const std::optional<sapi::MarkupSpan> tag = markupAround(sapi::markupSpans(entry), column);
  return tag ? static_cast<int32_t>(tag->start) : column;
}

bool LineQueue::isScriptLine(const QString& entry) {
  qsizetype at = 0;
  while (at < entry.size() && entry[at] == QLatin1Char(' ')) ++at;
  return at < entry.size() && entry[at] == QLatin1Char('#');
}
