// Turns the text of a Speak call into segments the engine can speak: runs of plain text with the
// prosody in force for them, and silences. Each character of a segment remembers where it stood in
// the caller's text, so engine positions map back exactly (tags included in the count).
#pragma once

#include <QString>
#include <vector>

namespace sapi {

// The state the tags set. It outlives a call only with SVSFPersistXML.
struct MarkupState {
  long rate = 0;          // RATE ABSSPEED, -10..10
  long volume = 100;      // VOLUME LEVEL, 0..100
  long pitch = 0;         // PITCH ABSMIDDLE, -10..10
  QString voiceRequired;  // VOICE REQUIRED="Name=...;Gender=..."; empty: the voice's own
  bool operator==(const MarkupState&) const = default;
};

// A pause inside a segment, before the character at index `at` (at == size: after the text).
struct Break {
  int at = 0;
  long ms = 0;
  bool operator==(const Break&) const = default;
};

// A BOOKMARK tag: it fires before the character at index `at` of its segment (at == size: after
// the text); `source` is where the tag stood in the caller's text.
struct Mark {
  int at = 0;
  QString name;
  int source = 0;
  bool operator==(const Mark&) const = default;
};

struct Segment {
  QString text;
  std::vector<int> sourcePositions;  // per character of text: its index in the caller's text
  // Per character of text, once the segment holds a character reference: just past the character
  // in the caller's text. Empty while each character stands for one there.
  std::vector<int> sourceEnds;
  MarkupState state;
  bool spell = false;
  bool emphasis = false;
  std::vector<Break> breaks;  // from SILENCE tags; a segment may hold breaks and no text
  std::vector<Mark> marks;    // from BOOKMARK tags; a segment may hold marks and no text
};

// Just past the segment's character `index` in the caller's text.
inline int sourceEndOf(const Segment& segment, size_t index) {
  return segment.sourceEnds.empty() ? segment.sourcePositions[index] + 1 : segment.sourceEnds[index];
}

struct ParsedText {
  std::vector<Segment> segments;
  MarkupState endState;  // the state after the last tag, for SVSFPersistXML
};

// With isXml false the whole text is one segment in the initial state. With it, the character
// references (&amp; &lt; &gt; &quot; &apos; &#n; &#xh;) stand for their characters; declarations,
// processing instructions and comments are never spoken, and a tag that cannot be read (a "<"
// before a name, "/", "?" or "!", up to the next ">") is skipped. Attribute values may go unquoted
// or be left out. Block and break tags (P, S, LI, DIV, H1-H6, TR and their ends) end a sentence
// where text stands before and after them, BR and TD part words; other tags join what the text joins.
ParsedText parseSpeechMarkup(const QString& text, bool isXml, const MarkupState& initial);

// Where the sentences of a text start: at its first non-blank character, and at the first
// non-blank character after ".", "!" or "?" and a blank, or after a paragraph separator.
std::vector<int> sentenceStarts(const QString& text);

}  // namespace sapi
