// The sentences of a Speak call: where each starts in the caller's text and in the segments, so
// that a voice can report each one and skip to one.
#pragma once

#include <vector>

#include "speech_markup.h"

namespace sapi {

struct Sentence {
  long position = 0;   // in the caller's text
  long length = 0;     // up to its last non-blank character
  size_t segment = 0;  // where it starts: the segment and the index in its text
  int offset = 0;
};

std::vector<Sentence> planSentences(const std::vector<Segment>& segments);

// The segment's text from index `from` up to `to`, with the breaks and marks that stand in it (and,
// when `to` is the text's end, those after it).
Segment segmentPart(const Segment& segment, int from, int to);

// The text one engine call is given, in characters: some fifteen seconds of speech at the normal
// rate (under a megabyte of sound). A paused stream waits between two calls, so this bounds what it
// holds, whatever the text's length; a sentence of ordinary length is still one call.
inline constexpr int kMostPieceCharacters = 240;
// A run without a blank (a long token, an address) goes on past that to its end, so no word is cut
// in two, up to this: some two and a half minutes of speech, a few megabytes of sound held while paused.
inline constexpr int kLongestPieceCharacters = 2400;

// One engine call's share of a segment's text: [from, to). `sentenceEnd` says that the piece ends
// where a sentence (or the segment) does, so it keeps the pause a sentence's end has.
struct Piece {
  int from = 0;
  int to = 0;
  bool sentenceEnd = true;
};

// Cuts a segment's text from index `from` into pieces of at most `most` characters: each ends at
// a sentence start when one is in reach (`sentenceStarts`: indexes in the text, in order), else
// after a clause's mark and a blank, else after a blank. A run without a blank that long ends at
// the next blank or sentence start within `longest` characters, else at the last boundary between
// characters as a reader sees them (a letter with its marks, an emoji sequence) within `longest`,
// and never between the halves of a surrogate pair.
std::vector<Piece> planPieces(const QString& text, int from, const std::vector<int>& sentenceStarts,
                              int most = kMostPieceCharacters, int longest = kLongestPieceCharacters);

}  // namespace sapi
