// Quoted-printable text: bytes to lines of at most 65 source bytes and 76 characters (soft-broken
// with "="), none ending in a raw blank, and back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "mail_text.h"

namespace smtp {

class TQuotedPrintable {
 public:
  static constexpr std::size_t kLineWidth = 65;  // source bytes per line at most
  static constexpr std::size_t kMaxLine = 76;    // characters of an encoded line, soft break included

  // Neither reference is owned: Encode reads `stream` and appends to `lines`; Decode reads `lines`
  // and appends the bytes to `stream`.
  TQuotedPrintable(std::string& stream, TStringList& lines) : stream_(stream), lines_(lines) {}

  // Every line of the source (ended by CR LF, a lone CR or a lone LF), of any length, gives one or
  // more lines; an empty source gives one empty line.
  void Encode();
  // Every line that does not end in a soft break gets CR LF (unless its last byte is 26). A
  // paragraph of any length decodes: received mail is not bound by the encoder's buffer.
  void Decode();

  static TStringList EncodeText(std::string_view bytes);
  static std::string DecodeLines(const TStringList& lines);

 private:
  static void EncodeInto(std::string_view data, TStringList& lines);
  static void DecodeInto(const TStringList& lines, std::string& stream);
  static void SplitParagraph(std::string_view paragraph, TStringList& lines);
  // The segment with its special bytes and a blank at its end escaped, and the soft-break "=" after
  // it when asked for.
  static std::string EscapeLine(std::string_view segment, bool softBreak);
  static void UnescapeLine(std::string_view line, std::string& out);

  std::string& stream_;
  TStringList& lines_;
};

}  // namespace smtp
