// The text being spoken or rendered, cut into the entries handed to the engine one at a time.
// Each entry remembers where it starts in the whole text, so the spoken word can be selected in
// the editor and the caret placed when speaking ends.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

struct LineQueue {
  // Longest entry; a longer line is cut into several entries between words (see split()).
  static constexpr int32_t kMaxEntryLength = 1024;

  QStringList Lines;                // the entries, in text order, tabs turned into spaces
  std::vector<int32_t> LineStarts;  // one-based start of each entry in the text that was split
  int32_t LineCount = 0;

  // Replaces the whole queue by the entries of `text`. Lines end at CR LF only; a lone CR or LF is
  // ordinary text. A line longer than an entry is cut after the last sentence end followed by a
  // blank, else after the last blank, within the limit; a run of characters with no blank is cut at
  // the limit. A tag is never cut: its blanks are no places to cut, and a cut at the limit goes
  // before it. Lengths and starts count characters as the editor does, a CR LF as two.
  void split(const QString& text);
  void clear();

  // Where speaking an entry from its 0-based `column` starts: there, or at the start of the tag
  // the column falls inside of, so that no tag is read aloud from its middle.
  static int32_t startOutsideTag(const QString& entry, int32_t column);

  // True for an entry of the script: its first character after leading blanks is "#".
  static bool isScriptLine(const QString& entry);
};
