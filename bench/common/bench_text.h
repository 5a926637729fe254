// The text every speech benchmark renders, so their figures compare.
#pragma once

#include <cctype>
#include <iterator>
#include <random>
#include <string>

namespace bench {

// A fixed pseudo-random text of ordinary words in sentences of 6 to 18 words.
inline std::string makeText(int words) {
  static const char* kWords[] = {"the",     "voice",  "reads",  "every",  "line",    "of",     "this",
                                 "long",    "story",  "slowly", "while",  "a",       "reader", "listens",
                                 "quietly", "to",     "each",   "word",   "and",     "number", "seven",
                                 "hundred", "river",  "stone",  "bright", "morning", "under",  "green",
                                 "hills",   "people", "travel", "home"};
  std::mt19937 random(42);
  std::string text;
  int inSentence = 0, sentenceLength = 6 + int(random() % 13);
  for (int i = 0; i < words; ++i) {
    std::string w = kWords[random() % std::size(kWords)];
    if (inSentence == 0) w[0] = char(std::toupper(w[0]));
    text += w;
    if (++inSentence == sentenceLength) {
      text += ".\n";
      inSentence = 0;
      sentenceLength = 6 + int(random() % 13);
    } else {
      text += ' ';
    }
  }
  return text + ".\n";
}

}  // namespace bench
