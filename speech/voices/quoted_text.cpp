#include "voices/quoted_text.h"

#include <QStringList>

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

// Wraps passages from an opening character to the next closing one; positions are 0-based here.
// With stopAtTags a quote that follows an attribute prefix ends the wrapping of that kind.
bool wrapPairs(QString& text, QChar open, QChar close, bool stopAtTags, const QString& opening,
               const QString& closing) {
  bool wrapped = false;
  qsizetype from = 0;
  while (true) {
    const qsizetype start = text.indexOf(open, from);
    if (start < 0) return wrapped;
    if (stopAtTags && start >= 14 && attributePrefixes().contains(text.mid(start - 14, 14))) return wrapped;
    const qsizetype end = text.indexOf(close, start + 1);
    if (end < 0) return wrapped;
    text.insert(end + 1, closing);
    text.insert(start, opening);
    wrapped = true;
    // Go on at the last character of the closing tags, which hold no quote.
    from = end + opening.size() + closing.size();
  }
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
