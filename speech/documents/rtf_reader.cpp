#include "documents/rtf_reader.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "documents/code_page_decoder.h"

namespace RtfReader {
namespace {

// Deeper nesting than this is counted but not tracked: no real document comes near it, and it
// keeps the memory of a hostile "{{{{..." bounded.
constexpr size_t kMaxGroupDepth = 1024;
// Longest control word the format allows; a longer run of letters is read whole as an unknown word.
constexpr size_t kMaxWordLength = 32;
constexpr long long kMaxParameter = 2147483647LL;

enum class Destination {
  Text,       // the document body: characters are kept
  FontTable,  // font numbers and their character sets are noted, names are dropped
  Skipped,    // nothing inside is kept
};

struct GroupState {
  Destination destination = Destination::Text;
  int font = -1;            // -1: the document's default font (\deff)
  int unicodeFallback = 1;  // \ucN: characters after \uN that stand in for it
};

// Destinations whose contents are not part of the document's text even without a "\*" mark.
constexpr auto kSkippedDestinations = std::to_array<std::string_view>({
    "annotation", "atnauthor", "atndate",  "atnid",      "author",     "buptim",   "colortbl", "comment",
    "creatim",    "datafield", "doccomm",  "falt",       "fldinst",    "footer",   "footerf",  "footerl",
    "footerr",    "footnote",  "ftncn",    "ftnsep",     "ftnsepc",    "header",   "headerf",  "headerl",
    "headerr",    "info",      "keywords", "listtext",   "nonshppict", "object",   "operator", "pict",
    "pntext",     "printim",   "revtim",   "stylesheet", "subject",    "template", "title",    "xe",
});

struct Symbol {
  std::string_view word;
  char16_t character;
};

constexpr auto kSymbols = std::to_array<Symbol>({
    {"tab", u'\t'},
    {"line", kSoftLineBreak},
    {"par", kParagraphEnd},
    {"sect", kParagraphEnd},
    {"page", kParagraphEnd},
    {"emdash", u'\u2014'},
    {"endash", u'\u2013'},
    {"emspace", u'\u2003'},
    {"enspace", u'\u2002'},
    {"qmspace", u'\u2005'},
    {"bullet", u'\u2022'},
    {"lquote", u'\u2018'},
    {"rquote", u'\u2019'},
    {"ldblquote", u'\u201C'},
    {"rdblquote", u'\u201D'},
    {"zwj", u'\u200D'},
});

struct CharsetCodePage {
  int charset;
  int codePage;
};

// Windows code pages of the \fcharset values that name one.
constexpr auto kCharsetCodePages = std::to_array<CharsetCodePage>({
    {0, 1252},
    {77, 10000},
    {128, 932},
    {129, 949},
    {130, 1361},
    {134, 936},
    {136, 950},
    {161, 1253},
    {162, 1254},
    {163, 1258},
    {177, 1255},
    {178, 1256},
    {186, 1257},
    {204, 1251},
    {222, 874},
    {238, 1250},
    {255, 437},
});

// 0 for the default and symbol character sets: those follow the document's \ansicpg.
int codePageOfCharset(int charset) {
  for (const CharsetCodePage& entry : kCharsetCodePages) {
    if (entry.charset == charset) return entry.codePage;
  }
  return 0;
}

bool isAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

int hexValue(char16_t c) {
  if (isDigit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

class Reader {
 public:
  explicit Reader(QStringView rtf) : in_(rtf) { groups_.push_back(GroupState{}); }

  QString run() {
    while (pos_ < in_.size()) {
      char16_t c = at(pos_);
      if (c == u'{') {
        ++pos_;
        openGroup();
      } else if (c == u'}') {
        ++pos_;
        closeGroup();
      } else if (c == u'\\') {
        ++pos_;
        readControl();
      } else {
        ++pos_;
        if (c == u'\r' || c == u'\n' || c == 0) continue;  // line ends of the file carry no meaning
        if (consumeFallback()) continue;
        put(c);
      }
    }
    flushBytes();
    // The closing paragraph end merges into the last paragraph.
    if (out_.endsWith(QChar(kParagraphEnd))) out_.chop(1);
    return out_;
  }

 private:
  GroupState& state() { return groups_.back(); }
  char16_t at(qsizetype index) const { return in_[index].unicode(); }

  void openGroup() {
    flushBytes();
    fallbackLeft_ = 0;
    if (groups_.size() >= kMaxGroupDepth) {
      ++untrackedDepth_;
      return;
    }
    groups_.push_back(groups_.back());
  }

  void closeGroup() {
    flushBytes();
    fallbackLeft_ = 0;
    if (untrackedDepth_ > 0) {
      --untrackedDepth_;
    } else if (groups_.size() > 1) {
      groups_.pop_back();
    }
  }

  void readControl() {
    if (pos_ >= in_.size()) return;
    char16_t c = at(pos_);
    if (isAsciiLetter(c)) {
      readControlWord();
      return;
    }
    ++pos_;
    if (c == u'\'') {
      readHexByte();
      return;
    }
    flushBytes();
    if (c == u'*') {
      // Whatever this destination is, a reader that does not know it leaves it out; the ones
      // this reader knows carry no text of the body either.
      state().destination = Destination::Skipped;
      return;
    }
    if (consumeFallback()) return;
    switch (c) {
      case u'\\':
      case u'{':
      case u'}':
        put(c);
        break;
      case u'~':
        put(u'\u00A0');
        break;
      case u'-':
        put(u'\u00AD');
        break;
      case u'_':
        put(u'\u2011');
        break;
      case u'\r':
      case u'\n':
        put(kParagraphEnd);
        break;
      default:
        break;
    }
  }

  void readHexByte() {
    int value = 0;
    int digits = 0;
    while (digits < 2 && pos_ < in_.size() && hexValue(at(pos_)) >= 0) {
      value = value * 16 + hexValue(at(pos_));
      ++pos_;
      ++digits;
    }
    if (digits == 0) return;
    if (consumeFallback()) return;
    if (state().destination != Destination::Text) return;
    int codePage = currentCodePage();
    if (!bytes_.isEmpty() && codePage != bytesCodePage_) flushBytes();
    bytesCodePage_ = codePage;
    bytes_.append(static_cast<char>(value));
  }

  void readControlWord() {
    std::string word;
    while (pos_ < in_.size() && isAsciiLetter(at(pos_))) {
      if (word.size() <= kMaxWordLength) word.push_back(static_cast<char>(at(pos_)));
      ++pos_;
    }
    bool hasParameter = false;
    bool negative = false;
    long long parameter = 0;
    if (pos_ < in_.size() && at(pos_) == u'-' && pos_ + 1 < in_.size() && isDigit(at(pos_ + 1))) {
      negative = true;
      ++pos_;
    }
    while (pos_ < in_.size() && isDigit(at(pos_))) {
      parameter = std::min(parameter * 10 + (at(pos_) - u'0'), kMaxParameter + 1);
      hasParameter = true;
      ++pos_;
    }
    if (pos_ < in_.size() && at(pos_) == u' ') ++pos_;  // the delimiter belongs to the word
    if (negative) parameter = -parameter;
    int value = static_cast<int>(std::clamp(parameter, -kMaxParameter, kMaxParameter));

    flushBytes();
    if (word == "bin") {
      // Binary data follows and is never text, not even a fallback character.
      pos_ += std::clamp<qsizetype>(hasParameter ? value : 0, 0, in_.size() - pos_);
      return;
    }
    if (consumeFallback()) return;
    controlWord(word, hasParameter, value);
  }

  void controlWord(std::string_view word, bool hasParameter, int value) {
    GroupState& group = state();
    if (word == "u" && hasParameter) {
      // A negative \u value is the same 16-bit unit written signed.
      if (group.destination == Destination::Text) put(static_cast<char16_t>(value & 0xFFFF));
      fallbackLeft_ = group.unicodeFallback;
      return;
    }
    if (word == "uc") {
      group.unicodeFallback = std::max(0, value);
    } else if (word == "ansicpg") {
      ansiCodePage_ = value;
    } else if (word == "ansi") {
      ansiCodePage_ = 1252;
    } else if (word == "mac") {
      ansiCodePage_ = 10000;
    } else if (word == "pc") {
      ansiCodePage_ = 437;
    } else if (word == "pca") {
      ansiCodePage_ = 850;
    } else if (word == "deff") {
      defaultFont_ = value;
    } else if (word == "fonttbl") {
      group.destination = Destination::FontTable;
    } else if (group.destination == Destination::FontTable) {
      fontTableWord(word, value);
    } else if (word == "f") {
      group.font = value;
    } else if (std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), word) !=
               kSkippedDestinations.end()) {
      group.destination = Destination::Skipped;
    } else if (word == "cell") {
      put(u'\t');
    } else if (word == "row") {
      // The row ends where its last cell ends.
      if (group.destination == Destination::Text && out_.endsWith(u'\t')) out_.chop(1);
      put(kParagraphEnd);
    } else {
      for (const Symbol& symbol : kSymbols) {
        if (symbol.word == word) {
          put(symbol.character);
          break;
        }
      }
    }
  }

  void fontTableWord(std::string_view word, int value) {
    if (word == "f") {
      definedFont_ = value;
    } else if (word == "fcharset") {
      fontCodePages_[definedFont_] = codePageOfCharset(value);
    } else if (word == "cpg") {
      fontCodePages_[definedFont_] = value;
    }
  }

  int currentCodePage() const {
    int font = groups_.back().font >= 0 ? groups_.back().font : defaultFont_;
    auto found = fontCodePages_.find(font);
    if (found != fontCodePages_.end() && found->second != 0) return found->second;
    return ansiCodePage_;
  }

  // Skips one stand-in character after \uN; true when the current token was such a character.
  bool consumeFallback() {
    if (fallbackLeft_ <= 0) return false;
    --fallbackLeft_;
    return true;
  }

  void put(char16_t c) {
    if (c == 0 || state().destination != Destination::Text) return;
    flushBytes();
    out_.append(QChar(c));
  }

  void flushBytes() {
    if (bytes_.isEmpty()) return;
    std::unique_ptr<CodePageDecoder>& decoder = decoders_[bytesCodePage_];
    if (!decoder) decoder = std::make_unique<CodePageDecoder>(bytesCodePage_);
    QString text = decoder->decode(bytes_);
    bytes_.clear();
    text.remove(QChar(0));
    out_.append(text);
  }

  QStringView in_;
  qsizetype pos_ = 0;
  QString out_;

  std::vector<GroupState> groups_;
  int untrackedDepth_ = 0;
  int fallbackLeft_ = 0;

  int ansiCodePage_ = 1252;
  int defaultFont_ = 0;
  int definedFont_ = 0;
  std::map<int, int> fontCodePages_;

  QByteArray bytes_;  // \'hh bytes waiting to be decoded together (double-byte code pages)
  int bytesCodePage_ = 1252;
  std::map<int, std::unique_ptr<CodePageDecoder>> decoders_;
};

}  // namespace

bool isRichText(QStringView text) {
  return text.startsWith(u"{\\rtf");
}

QString read(QStringView rtf) {
  return Reader(rtf).run();
}

}  // namespace RtfReader
