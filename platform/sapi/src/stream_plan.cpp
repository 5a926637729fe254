#include "stream_plan.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace sapi {

std::vector<Sentence> planSentences(const std::vector<Segment>& segments) {
  QString flat;
  std::vector<int> firstOf;  // per segment: the index of its first character in flat; then flat's size
  for (const Segment& segment : segments) {
    firstOf.push_back(int(flat.size()));
    flat += segment.text;
  }
  firstOf.push_back(int(flat.size()));
  // Where a character of flat stands: its segment (the one holding it, never an empty one) and index.
  auto placeOf = [&](int index) {
    const auto next = std::upper_bound(firstOf.begin(), firstOf.end(), index);
    const size_t segment = size_t(next - firstOf.begin()) - 1;
    return std::pair{segment, index - firstOf[segment]};
  };
  auto sourceOf = [&](int index) {
    const auto [segment, offset] = placeOf(index);
    return long(segments[segment].sourcePositions[size_t(offset)]);
  };
  auto sourceEndAt = [&](int index) {
    const auto [segment, offset] = placeOf(index);
    return long(sourceEndOf(segments[segment], size_t(offset)));
  };
  const std::vector<int> starts = sentenceStarts(flat);
  std::vector<Sentence> sentences;
  sentences.reserve(starts.size());
  for (size_t k = 0; k < starts.size(); ++k) {
    int end = k + 1 < starts.size() ? starts[k + 1] : int(flat.size());
    while (end > starts[k] + 1 && flat[end - 1].isSpace()) --end;
    const long position = sourceOf(starts[k]);
    const auto [segment, offset] = placeOf(starts[k]);
    sentences.push_back({position, sourceEndAt(end - 1) - position, segment, offset});
  }
  return sentences;
}

Segment segmentPart(const Segment& s, int from, int to) {
  Segment part;
  part.text = s.text.mid(from, to - from);
  part.sourcePositions.assign(s.sourcePositions.begin() + from, s.sourcePositions.begin() + to);
  if (!s.sourceEnds.empty()) part.sourceEnds.assign(s.sourceEnds.begin() + from, s.sourceEnds.begin() + to);
  part.state = s.state;
  part.spell = s.spell;
  part.emphasis = s.emphasis;
  // What stands at `to` belongs to the next part, unless there is none.
  const bool last = to >= int(s.text.size());
  const auto inPart = [&](int at) { return at >= from && (at < to || last); };
  // Both lists are in text order: a long text's parts look only at their own share of them.
  const auto firstBreak = std::lower_bound(s.breaks.begin(), s.breaks.end(), from,
                                           [](const Break& b, int at) { return b.at < at; });
  for (auto b = firstBreak; b != s.breaks.end() && inPart(b->at); ++b)
    part.breaks.push_back({b->at - from, b->ms});
  const auto firstMark =
      std::lower_bound(s.marks.begin(), s.marks.end(), from, [](const Mark& m, int at) { return m.at < at; });
  for (auto m = firstMark; m != s.marks.end() && inPart(m->at); ++m)
    part.marks.push_back({m->at - from, m->name, m->source});
  return part;
}

namespace {

bool endsClause(QChar c) {
  return c.isPunct() && c != '\'' && c != '-';
}

// Where a run without a blank that starts at `from` ends: at the first blank's end or sentence
// start within `limit`, else (the run goes on) at the last grapheme boundary before it.
Piece runFrom(const QString& text, int from, int limit, const std::vector<int>& sentenceStarts) {
  const int size = int(text.size());
  const auto sentence = std::upper_bound(sentenceStarts.begin(), sentenceStarts.end(), from);
  const int sentenceAt = sentence == sentenceStarts.end() ? size : *sentence;
  for (int i = from + 1; i <= std::min(limit, size); ++i) {
    if (i == sentenceAt || i == size) return {from, i, true};
    if (i - 1 > from && text[i - 1].isSpace() && !text[i].isSpace()) return {from, i, false};
  }
  // The run alone, and what follows the cut (a surrogate's other half), is all the boundary needs.
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme,
                                QStringView(text).mid(from, std::min(limit + 2, size) - from));
  graphemes.setPosition(limit - from);
  const qsizetype boundary = graphemes.isAtBoundary() ? limit - from : graphemes.toPreviousBoundary();
  if (boundary > 0) return {from, from + int(boundary), false};
  // One grapheme longer than the bound (a letter under thousands of marks): cut between code points.
  const bool inPair = text[limit].isLowSurrogate() && text[limit - 1].isHighSurrogate();
  return {from, inPair ? limit - 1 : limit, false};
}

// Where the piece that starts at `from` ends, `limit` the furthest it may, `runLimit` the furthest a
// run without a blank may.
Piece pieceFrom(const QString& text, int from, int limit, int runLimit,
                const std::vector<int>& sentenceStarts) {
  auto sentence = std::upper_bound(sentenceStarts.begin(), sentenceStarts.end(), limit);
  if (sentence != sentenceStarts.begin() && *std::prev(sentence) > from)
    return {from, *std::prev(sentence), true};
  int blank = 0;
  for (int i = limit; i > from + 1; --i) {
    if (!text[i - 1].isSpace() || text[i].isSpace()) continue;
    int mark = i - 1;
    while (mark > from && text[mark - 1].isSpace()) --mark;
    if (mark > from && endsClause(text[mark - 1])) return {from, i, false};
    if (!blank) blank = i;
  }
  if (blank) return {from, blank, false};
  return runFrom(text, from, runLimit, sentenceStarts);
}

}  // namespace

std::vector<Piece> planPieces(const QString& text, int from, const std::vector<int>& sentenceStarts, int most,
                              int longest) {
  std::vector<Piece> pieces;
  const int size = int(text.size());
  while (size - from > most) {
    pieces.push_back(pieceFrom(text, from, from + most, from + std::max(most, longest), sentenceStarts));
    from = pieces.back().to;
    if (from == size) return pieces;
  }
  pieces.push_back({from, size, true});
  return pieces;
}

}  // namespace sapi
