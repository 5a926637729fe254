#include "stream_plan.h"

namespace sapi {

std::vector<Sentence> planSentences(const std::vector<Segment>& segments) {
  QString flat;
  std::vector<int> sourceOf;
  std::vector<std::pair<size_t, int>> placeOf;  // flat index -> (segment, index)
  for (size_t i = 0; i < segments.size(); ++i) {
    flat += segments[i].text;
    sourceOf.insert(sourceOf.end(), segments[i].sourcePositions.begin(), segments[i].sourcePositions.end());
    for (int k = 0; k < segments[i].text.size(); ++k) placeOf.emplace_back(i, k);
  }
  const std::vector<int> starts = sentenceStarts(flat);
  std::vector<Sentence> sentences;
  for (size_t k = 0; k < starts.size(); ++k) {
    int end = k + 1 < starts.size() ? starts[k + 1] : int(flat.size());
    while (end > starts[k] + 1 && flat[end - 1].isSpace()) --end;
    const long position = sourceOf[size_t(starts[k])];
    const auto [segment, offset] = placeOf[size_t(starts[k])];
    sentences.push_back({position, sourceOf[size_t(end - 1)] + 1 - position, segment, offset});
  }
  return sentences;
}

Segment segmentTail(const Segment& s, int from) {
  Segment tail = s;
  tail.text = s.text.mid(from);
  tail.sourcePositions.erase(tail.sourcePositions.begin(), tail.sourcePositions.begin() + from);
  tail.breaks.clear();
  tail.marks.clear();
  for (const Break& b : s.breaks)
    if (b.at >= from) tail.breaks.push_back({b.at - from, b.ms});
  for (const Mark& m : s.marks)
    if (m.at >= from) tail.marks.push_back({m.at - from, m.name, m.source});
  return tail;
}

}  // namespace sapi
