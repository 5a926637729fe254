// Where the markup of a text spoken with SVSFIsXML stands, as the voices read it: what a caller
// that changes such a text (putting tags around some of its passages) must leave whole.
#pragma once

#include <QString>
#include <vector>

namespace sapi {

// A piece of markup: text[start, end) is a tag, a comment, a declaration or a processing
// instruction, never spoken. Quotes in it belong to the tag's attribute values.
struct MarkupSpan {
  int start = 0;
  int end = 0;
  bool operator==(const MarkupSpan&) const = default;
};

// Every piece of markup of `text`, in order; what lies between them is the text spoken.
std::vector<MarkupSpan> markupSpans(const QString& text);

}  // namespace sapi
