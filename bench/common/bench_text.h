// The text every speech benchmark renders, so their figures compare, and the same words laid out as
// books are, for the benchmarks and tests that must meet every layout a user's book has.
#pragma once

#include <cctype>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace bench {

inline const char* const kWords[] = {"the",     "voice",  "reads",  "every",  "line",    "of",     "this",
                                     "long",    "story",  "slowly", "while",  "a",       "reader", "listens",
                                     "quietly", "to",     "each",   "word",   "and",     "number", "seven",
                                     "hundred", "river",  "stone",  "bright", "morning", "under",  "green",
                                     "hills",   "people", "travel", "home"};

// A fixed pseudo-random text of ordinary words in sentences of 6 to 18 words.
inline std::string makeText(int words) {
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

// How a book's text is laid out.
enum class Layout {
  Lines,   // makeText: one sentence a line, LF, no empty line
  Book,    // paragraphs of several sentences with an empty line between them, CR LF, chapter
           // headings, scene breaks of asterisks, dialogue, numbers, paragraphs over 1024 characters
  Tagged,  // Book, with lines of tags alone (a rate kept in force, a silence) and script comments
};

inline std::optional<Layout> layoutNamed(std::string_view name) {
  if (name == "lines") return Layout::Lines;
  if (name == "book") return Layout::Book;
  if (name == "tagged") return Layout::Tagged;
  return std::nullopt;
}

namespace detail {

// Writes a book of about `words` words, sentence by sentence, in paragraphs and chapters.
class BookWriter {
 public:
  explicit BookWriter(bool tagged) : tagged_(tagged) {}

  std::string write(int words) {
    while (written_ < words) {
      if (paragraph_ % 12 == 0) chapter();
      paragraph();
      ++paragraph_;
    }
    return text_;
  }

 private:
  static constexpr const char* kEnd = "\r\n";

  void line(const std::string& text) { text_ += text + kEnd; }

  void chapter() {
    const int number = paragraph_ / 12 + 1;
    if (tagged_) {
      line("# chapter " + std::to_string(number));
      line("<RATE SPEED='" + std::to_string(number % 3) + "'/>");
    }
    line("Chapter " + std::to_string(number));
    line("");
  }

  void paragraph() {
    std::string text;
    if (paragraph_ % 5 == 3) {
      text = dialogue();
    } else {
      // Every seventh paragraph runs over 1024 characters: the program cuts it into pieces.
      const int sentences = paragraph_ % 7 == 5 ? 24 + int(random_() % 8) : 2 + int(random_() % 6);
      for (int s = 0; s < sentences; ++s) text += (s ? " " : "") + sentence('.');
    }
    line(text);
    line("");
    if (paragraph_ % 9 == 8) {
      line("* * *");
      line("");
    }
    if (tagged_ && paragraph_ % 6 == 2) {
      line("<SILENCE MSEC='400'/>");
      line("");
    }
  }

  std::string dialogue() {
    std::string said = sentence(',');
    return "\"" + said + "\" said the reader. \"" + sentence('?') + "\"";
  }

  // A sentence of 6 to 18 words, now and then with a number in it.
  std::string sentence(char end) {
    const int length = 6 + int(random_() % 13);
    std::string text;
    for (int i = 0; i < length; ++i) {
      std::string w = kWords[random_() % std::size(kWords)];
      if (i == 0) w[0] = char(std::toupper(w[0]));
      if (i == 3 && random_() % 4 == 0) w = number();
      text += (i ? " " : "") + w;
      ++written_;
    }
    return text + end;
  }

  std::string number() {
    switch (random_() % 3) {
      case 0:
        return std::to_string(1800 + random_() % 220);  // a year
      case 1:
        return std::to_string(1 + random_() % 99) + "," + std::to_string(100 + random_() % 900);
      default:
        return std::to_string(random_() % 100) + "." + std::to_string(random_() % 10);
    }
  }

  bool tagged_;
  std::mt19937 random_{42};
  std::string text_;
  int written_ = 0;
  int paragraph_ = 0;
};

}  // namespace detail

// About `words` words in the given layout; the same text every time.
inline std::string makeBook(int words, Layout layout) {
  if (layout == Layout::Lines) return makeText(words);
  return detail::BookWriter(layout == Layout::Tagged).write(words);
}

}  // namespace bench
