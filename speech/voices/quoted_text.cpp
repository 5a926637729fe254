#include "voices/quoted_text.h"

#include <sapi/markup_spans.h>

#include <QStringList>
#include <utility>
#include <vector>

namespace voices {

namespace {

const QChar kQuote('"');
const QChar kOpenGuillemet(0x00AB);
const QChar kCloseGuillemet(0x00BB);

// After these a double quote opens a tag's attribute value, not a passage.
const QStringList& attributePrefixes() {
  static const QStringList prefixes = {
      "<VOLUME LEVEL=", "<SILENCE MSEC=", "RATE ABSSPEED=", "TCH ABSMIDDLE="};
  return prefixes;
}

QString quoted(const QString& value) {
  return kQuote + value + kQuote;
}

// True when the quote at `at` follows one of the attribute prefixes of the tags the menu inserts.
bool followsMenuTagPrefix(const QString& text, qsizetype at) {
  constexpr qsizetype kPrefixLength = 14;
  return at >= kPrefixLength && attributePrefixes().contains(text.mid(at - kPrefixLength, kPrefixLength));
}

// Wraps passages from an opening character to the next closing one. Characters inside the text's
// markup belong to its tags (an attribute's quotes) and neither open nor close a passage, so no
// tag is ever cut in two and read aloud. With stopAtMenuTags no passage is wrapped from the first
// quote that follows the attribute prefix of a tag the menu inserts on.
bool wrapPairs(QString& text, QChar open, QChar close, bool stopAtMenuTags, const QString& opening,
               const QString& closing) {
  const std::vector<sapi::MarkupSpan> markup = sapi::markupSpans(text);
  auto span = markup.begin();
  std::vector<std::pair<qsizetype, qsizetype>> passages;
  qsizetype start = -1;
  for (qsizetype at = 0; at < text.size(); ++at) {
    const QChar c = text[at];
    if (c != open && c != close) continue;
    if (stopAtMenuTags && followsMenuTagPrefix(text, at)) break;
    while (span != markup.end() && span->end <= at) ++span;
    if (span != markup.end() && span->start <= at) continue;
    if (start < 0) {
      if (c == open) start = at;
    } else if (c == close) {
      passages.emplace_back(start, at);
      start = -1;
    }
  }
  // From the last passage back, so that the places of those before it stay as they were.
  for (auto passage = passages.rbegin(); passage != passages.rend(); ++passage) {
    text.insert(passage->second + 1, closing);
    text.insert(passage->first, opening);
  }
  return !passages.empty();
}

}  // namespace

QString quotedOpeningTags(const QuotedVoice& voice) {
  return "<VOICE REQUIRED=" + quoted("Name=" + voice.name) + ">" +
         "<RATE ABSSPEED=" + quoted(QString::number(voice.speed)) + ">" +
         "<PITCH ABSMIDDLE=" + quoted(QString::number(voice.pitch)) + ">";
}

QString quotedClosingTags() {
  return "</PITCH></RATE></VOICE>";
}

bool wrapQuotedText(QString& text, const QuotedVoice& voice) {
  const QString opening = quotedOpeningTags(voice), closing = quotedClosingTags();
  const bool quotes = wrapPairs(text, kQuote, kQuote, true, opening, closing);
  const bool guillemets = wrapPairs(text, kOpenGuillemet, kCloseGuillemet, false, opening, closing);
  return quotes || guillemets;
}

QString quotedSampleTags(const QuotedVoice& voice) {
  return "<RATE ABSSPEED=" + quoted(QString::number(voice.speed)) + "/>" +
         "<PITCH ABSMIDDLE=" + quoted(QString::number(voice.pitch)) + "/>" +
         "<VOICE REQUIRED=" + quoted("Name=" + voice.name) + "/>";
}

}  // namespace voices
