// A received subject or display name longer than the field keeps the bytes of its character set and
// is cut on one of that set's characters, whatever set it was sent in.
#include <iconv.h>

#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "mail_message.h"
#include "mime_codec.h"

namespace smtp {
namespace {

// `text` converted from one set to another by the system's converter; nothing when it holds a
// broken or unfinished character.
std::optional<std::string> convert(const std::string& text, const char* from, const char* to) {
  iconv_t converter = iconv_open(to, from);
  if (converter == iconv_t(-1)) return std::nullopt;
  std::string in = text, out(text.size() * 4 + 16, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  const bool whole = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != std::size_t(-1) &&
                     iconv(converter, nullptr, nullptr, &outPtr, &outLeft) != std::size_t(-1);
  iconv_close(converter);
  if (!whole) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

// The bytes as encoded words, one a line, as mailers fold long headers.
std::string foldedWords(const std::string& bytes, const char* charset) {
  std::string words;
  for (const std::string& word : EncodeWords(bytes, charset)) words += (words.empty() ? "" : "\r\n ") + word;
  return words;
}

// A message whose subject and whose recipient's name are `bytes`.
void decode(TvxMessage& message, const std::string& bytes, const char* charset) {
  const std::string words = foldedWords(bytes, charset);
  std::istringstream wire("Subject: " + words + "\r\nFrom: a@example.org\r\nTo: " + words +
                          "\r\n <b@example.org>\r\n\r\nbody\r\n");
  message.DecodeFromStream(wire);
}

TEST(ReceivedText, SubjectAndNamesAreCutOnACharacterOfTheirCharacterSet) {
  struct Case {
    const char* charset;
    const char* unit;  // UTF-8, repeated past the field's length
  };
  // clang-format off
  const Case cases[] = {
    {"utf-8",       "Perch\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9D\x84\x9E "},
    {"gb18030",     "\xE4\xB8\xAD\xE6\x96\x87\xC3\x80\xF0\xA0\x80\x80 "},  // two- and four-byte characters
    {"gbk",         "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97 "},
    {"big5",        "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97 "},
    {"euc-kr",      "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 "},
    {"shift_jis",   "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xEF\xBD\xB6 "},  // with a one-byte kana
    {"euc-jp",      "\xE6\x97\xA5\xE6\x9C\xAC\xEF\xBD\xB6\xE4\xB8\x82 "},  // two- and three-byte characters
    {"iso-2022-jp", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E abc "},
    {"iso-2022-kr", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 abc "},
    {"iso-8859-1",  "Perch\xC3\xA9 "},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string text;
    while (text.size() < 800) text += c.unit;
    // Each shift moves the limit to another byte within a character.
    for (const std::string lead : {"", "x", "xx", "xxx"}) {
      SCOPED_TRACE(std::string(c.charset) + " after \"" + lead + "\"");
      const std::optional<std::string> bytes = convert(lead + text, "UTF-8", c.charset);
      ASSERT_TRUE(bytes);
      ASSERT_GT(bytes->size(), kMaxFieldLength);
      TvxMessage message;
      decode(message, *bytes, c.charset);
      ASSERT_EQ(message.Recipients().Count(), 1);
      for (const std::string& field : {message.Subject(), message.Recipients().Items(0).Name()}) {
        EXPECT_LE(field.size(), kMaxFieldLength);
        // Whole characters, back in one-byte ASCII at the end, so what follows reads as written.
        const std::optional<std::string> read = convert(field + "!", c.charset, "UTF-8");
        ASSERT_TRUE(read) << "a character is broken";
        ASSERT_TRUE(read->ends_with("!"));
        const std::string kept = read->substr(0, read->size() - 1);
        EXPECT_EQ((lead + text).substr(0, kept.size()), kept);
        // No more than one character and a return to ASCII short of the limit.
        EXPECT_GE(field.size(), kMaxFieldLength - 7);
      }
    }
  }
}

}  // namespace
}  // namespace smtp
