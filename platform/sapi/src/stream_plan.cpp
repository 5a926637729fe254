#include "stream_plan.h"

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

Segment segmentTail(const Segment& s, int from) {
  Segment tail = s;
  tail.text = s.text.mid(from);
  tail.sourcePositions.erase(tail.sourcePositions.begin(), tail.sourcePositions.begin() + from);
  if (!tail.sourceEnds.empty()) tail.sourceEnds.erase(tail.sourceEnds.begin(), tail.sourceEnds.begin() + from);
  tail.breaks.clear();
  tail.marks.clear();
  for (const Break& b : s.breaks)
    if (b.at >= from) tail.breaks.push_back({b.at - from, b.ms});
  for (const Mark& m : s.marks)
    if (m.at >= from) tail.marks.push_back({m.at - from, m.name, m.source});
  return tail;
}

}  // namespace sapi
