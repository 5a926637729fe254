#include "address_list.h"

#include <optional>
#include <string>

#include "charset_cut.h"
#include "mail_text.h"
#include "mail_utils.h"
#include "mailbox.h"
#include "mime_codec.h"

namespace smtp {

namespace {

enum class Kind { Word, Quoted, Literal, Comment, Special };

struct Token {
  Kind kind;
  std::string text;          // a quoted string or comment without its delimiters and escapes
  bool spaceBefore = false;  // blanks or a comment stood before it
  std::size_t at = 0;        // where it starts in the header value
};

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

constexpr std::string_view kSpecials = "<>,:;@.";

// The text up to the unescaped `close`, without its escapes; `pos` ends past `close`. Comments nest.
std::string delimited(std::string_view text, std::size_t& pos, char open, char close) {
  std::string out;
  int depth = 1;
  for (++pos; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '\\' && pos + 1 < text.size()) {
      out += text[++pos];
      continue;
    }
    if (c == open && open != close) ++depth;
    if (c == close && --depth == 0) {
      ++pos;
      return out;
    }
    out += c;
  }
  return out;  // unclosed: the rest of the text
}

// The length of the encoded word at `pos`, 0 when none starts there.
std::size_t encodedWordLength(std::string_view text, std::size_t pos) {
  if (text.substr(pos, 2) != "=?") return 0;
  const std::size_t charsetEnd = text.find('?', pos + 2);
  if (charsetEnd == std::string_view::npos || charsetEnd + 2 >= text.size()) return 0;
  const std::size_t end = text.find("?=", charsetEnd + 3);
  if (end == std::string_view::npos) return 0;
  const std::size_t length = end + 2 - pos;
  return DecodeEncodedWord(text.substr(pos, length)) ? length : 0;
}

std::vector<Token> tokens(std::string_view text) {
  std::vector<Token> list;
  bool space = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (isBlank(c)) {
      space = true;
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    Token token{Kind::Word, {}, space, start};
    if (c == '"') {
      token = {Kind::Quoted, delimited(text, pos, '"', '"'), space, start};
    } else if (c == '(') {
      token = {Kind::Comment, delimited(text, pos, '(', ')'), space, start};
    } else if (c == '[') {
      delimited(text, pos, '[', ']');
      token = {Kind::Literal, std::string(text.substr(start, pos - start)), space, start};
    } else if (kSpecials.find(c) != std::string_view::npos) {
      token = {Kind::Special, std::string(1, c), space, start};
      ++pos;
    } else if (const std::size_t length = encodedWordLength(text, pos); length > 0) {
      // Read whole, since the text of an encoded word may hold specials.
      token.text = text.substr(pos, length);
      pos += length;
    } else {
      const std::size_t end = text.find_first_of(" \t\r\n\"([<>,:;@.", pos);
      token.text = text.substr(pos, end == std::string_view::npos ? end : end - pos);
      pos = end == std::string_view::npos ? text.size() : end;
    }
    // A comment separates the words around it as a blank does.
    space = token.kind == Kind::Comment;
    list.push_back(std::move(token));
  }
  return list;
}

bool isSpecial(const Token& token, char c) {
  return token.kind == Kind::Special && token.text[0] == c;
}

// A display name: words joined by one blank where blanks stood between them and none between two
// encoded words; a quoted string keeps its own blanks, and encoded words inside it are decoded too,
// as many mailers write them there.
class PhraseText {
 public:
  void add(const Token& token) {
    if (token.kind == Kind::Comment) return;
    const std::optional<std::string> decoded =
        token.kind == Kind::Quoted ? std::nullopt : DecodeEncodedWord(token.text);
    const bool encoded = decoded.has_value();
    if (!text_.empty() && token.spaceBefore && !(encoded && lastEncoded_)) text_ += ' ';
    text_ += encoded                      ? *decoded
             : token.kind == Kind::Quoted ? DecodeWordsBetweenBlanks(token.text)
                                          : token.text;
    lastEncoded_ = encoded;
    if (charset_.empty() && (encoded || token.kind == Kind::Quoted))
      charset_ = EncodedWordCharset(token.text);
  }
  const std::string& text() const { return text_; }
  // The set of the first encoded word, the one a long name is cut in.
  const std::string& charset() const { return charset_; }

 private:
  std::string text_;
  bool lastEncoded_ = false;
  std::string charset_;
};

std::string quotedLocalPart(const std::string& value) {
  if (IsDotString(value)) return value;
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

// The address of the tokens [begin, end): local part "@" domain, comments and blanks left out, an
// obsolete source route ("@relay:") dropped; the local part quoted only where it needs to be.
std::string addressOf(const std::vector<Token>& list, std::size_t begin, std::size_t end) {
  if (begin < end && isSpecial(list[begin], '@')) {
    for (std::size_t k = begin; k < end; ++k) {
      if (isSpecial(list[k], ':')) {
        begin = k + 1;
        break;
      }
    }
  }
  std::size_t at = end;
  for (std::size_t k = begin; k < end; ++k) {
    if (isSpecial(list[k], '@')) at = k;
  }
  std::string local, domain;
  bool quoted = false;
  for (std::size_t k = begin; k < end; ++k) {
    if (k == at || list[k].kind == Kind::Comment) continue;
    quoted = quoted || (k < at && list[k].kind == Kind::Quoted);
    (k < at ? local : domain) += list[k].text;
  }
  if (quoted) local = quotedLocalPart(local);
  return at == end ? local : local + "@" + domain;
}

}  // namespace

std::vector<TvxMailAddress> ParseAddressList(std::string_view value) {
  const std::vector<Token> list = tokens(value);
  std::vector<TvxMailAddress> mailboxes;
  bool inGroup = false;
  std::size_t i = 0;
  while (i < list.size()) {
    PhraseText phrase;
    std::size_t phraseBegin = i, phraseEnd = i;
    std::string comment, address;
    bool angle = false;
    for (; i < list.size() && !isSpecial(list[i], ',') && !isSpecial(list[i], ';'); ++i) {
      const Token& token = list[i];
      if (isSpecial(token, ':') && !inGroup && !angle) {
        // A group's name is no mailbox; its members follow up to the ";".
        inGroup = true;
        phraseBegin = phraseEnd = i + 1;
        phrase = PhraseText();
        comment.clear();
      } else if (token.kind == Kind::Comment) {
        if (comment.empty()) comment = token.text;
      } else if (isSpecial(token, '<') && !angle) {
        std::size_t close = i + 1;
        while (close < list.size() && !isSpecial(list[close], '>')) ++close;
        if (close == list.size()) {
          // No address can be told apart: the mailbox's text, to the header's end, is its name.
          mailboxes.emplace_back("", cutOnCharacter(trim(value.substr(list[phraseBegin].at))));
          return mailboxes;
        }
        address = addressOf(list, i + 1, close);
        angle = true;
        i = close;
      } else if (!angle && !isSpecial(token, '>')) {
        phrase.add(token);
        phraseEnd = i + 1;
      }
    }
    if (i < list.size() && isSpecial(list[i], ';')) inGroup = false;
    ++i;
    std::string name = angle ? phrase.text() : std::string();
    if (!angle) address = addressOf(list, phraseBegin, phraseEnd);
    if (address.empty()) continue;
    if (trim(name).empty()) name = StripQuotes(comment);
    mailboxes.emplace_back(address, cutInCharset(name, kMaxFieldLength, phrase.charset()));
  }
  return mailboxes;
}

}  // namespace smtp
