#include "quoted_printable.h"

#include "mail_pump.h"

namespace smtp {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr char kEndOfFile = 26;

bool needsEscape(unsigned char byte) {
  return byte < 32 || byte == '=' || byte >= 128;
}

}  // namespace

void TQuotedPrintable::Encode() {
  EncodeInto(stream_, lines_);
}

void TQuotedPrintable::Decode() {
  DecodeInto(lines_, stream_);
}

void TQuotedPrintable::EncodeInto(std::string_view data, TStringList& lines) {
  const MessagePump pump = messagePump();
  lines.reserve(lines.size() + data.size() / kLineWidth + 1);
  std::size_t pos = 0;
  do {
    const std::size_t start = pos;
    // Without a pump the line end can be searched for in one go; with one, every byte read pumps.
    std::size_t end = pump ? pos : data.find_first_of("\r\n", pos);
    if (pump) {
      while (end < data.size() && data[end] != '\r' && data[end] != '\n') {
        pump();
        ++end;
      }
    }
    if (end == std::string_view::npos) end = data.size();
    pos = end;
    if (pos < data.size()) {
      // CR LF, a lone CR and a lone LF each end one line, so LF-only text keeps its blank lines.
      const bool crlf = data[pos] == '\r' && pos + 1 < data.size() && data[pos + 1] == '\n';
      if (pump) pump();
      if (pump && crlf) pump();
      pos += crlf ? 2 : 1;
    }
    std::string_view paragraph = data.substr(start, end - start);
    paragraph = paragraph.substr(0, paragraph.find('\0'));
    SplitParagraph(paragraph, lines);
  } while (pos < data.size());
}

namespace {

// Characters a byte takes on an encoded line.
std::size_t written(char c) {
  return needsEscape(static_cast<unsigned char>(c)) ? 3 : 1;
}

// Characters the segment takes once escaped: a blank that ends it is escaped too.
std::size_t escapedWidth(std::string_view segment) {
  std::size_t width = 0;
  for (char c : segment) width += written(c);
  return width + (!segment.empty() && segment.back() == ' ' ? 2 : 0);
}

}  // namespace

void TQuotedPrintable::SplitParagraph(std::string_view paragraph, TStringList& lines) {
  std::size_t start = 0;
  while (true) {
    // The last piece needs no soft break, so it may use the whole line.
    const std::string_view rest = paragraph.substr(start);
    if (rest.size() <= kLineWidth && escapedWidth(rest) <= kMaxLine) {
      lines.push_back(EscapeLine(rest, false));
      return;
    }
    // The longest piece from `start` of at most 65 source bytes whose escaped form leaves room for
    // the soft break in a line of 76 characters.
    std::size_t end = start, width = 0;
    while (end < paragraph.size() && end - start < kLineWidth && width + written(paragraph[end]) < kMaxLine) {
      width += written(paragraph[end++]);
    }
    // Cut before the last blank, unless the piece reaches the end (it then ran short of room only
    // through an escaped blank at its end).
    std::size_t cut = end;
    while (cut < paragraph.size() && cut > start && paragraph[cut] != ' ') --cut;
    if (cut == start) cut = end;
    // A blank left at the end is escaped, and may need the room of the character before it.
    while (escapedWidth(paragraph.substr(start, cut - start)) + 1 > kMaxLine) --cut;
    lines.push_back(EscapeLine(paragraph.substr(start, cut - start), true));
    start = cut;
  }
}

std::string TQuotedPrintable::EscapeLine(std::string_view segment, bool softBreak) {
  // A blank at the end of an encoded line would be taken off by the decoder (transports add and
  // remove them), so the last one is escaped; a tab always is.
  const bool blankEnd = !segment.empty() && segment.back() == ' ';
  std::string out;
  out.reserve(escapedWidth(segment) + 1);
  for (std::size_t i = 0; i < segment.size(); ++i) {
    const auto byte = static_cast<unsigned char>(segment[i]);
    if (needsEscape(byte) || (blankEnd && i + 1 == segment.size())) {
      out += '=';
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 15];
    } else {
      out += segment[i];
    }
  }
  if (softBreak) out += '=';
  return out;
}

void TQuotedPrintable::UnescapeLine(std::string_view line, std::string& out) {
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t escape = line.find('=', i);
    if (escape == std::string_view::npos) {
      out.append(line.substr(i));
      return;
    }
    out.append(line.substr(i, escape - i));
    // One or two hexadecimal digits (two when the line has them) make one byte; anything else keeps
    // the "=" as it is.
    const std::size_t digits = std::min<std::size_t>(2, line.size() - escape - 1);
    int value = 0;
    bool hex = digits > 0;
    for (std::size_t k = 1; k <= digits && hex; ++k) {
      const int digit = hexDigitValue(line[escape + k]);
      hex = digit >= 0;
      value = value * 16 + digit;
    }
    if (hex) {
      out += static_cast<char>(value);
      i = escape + 1 + digits;
    } else {
      out += '=';
      i = escape + 1;
    }
  }
}

void TQuotedPrintable::DecodeInto(const TStringList& lines, std::string& stream) {
  std::size_t expected = stream.size();
  for (const std::string& line : lines) expected += line.size() + 2;
  stream.reserve(expected);
  std::string paragraph;
  for (const std::string& source : lines) {
    std::string_view line = source;
    const bool softBreak = !line.empty() && line.back() == '=';
    if (softBreak) line.remove_suffix(1);
    const std::size_t lineStart = paragraph.size();
    UnescapeLine(line, paragraph);
    if (!softBreak && (paragraph.size() == lineStart || paragraph.back() != kEndOfFile)) paragraph += "\r\n";
    if (!softBreak) {
      stream += paragraph;
      paragraph.clear();
      pumpMessages();
    }
  }
  if (!paragraph.empty()) {
    stream += paragraph;
    pumpMessages();
  }
}

TStringList TQuotedPrintable::EncodeText(std::string_view bytes) {
  TStringList lines;
  EncodeInto(bytes, lines);
  return lines;
}

std::string TQuotedPrintable::DecodeLines(const TStringList& lines) {
  std::string stream;
  DecodeInto(lines, stream);
  return stream;
}

}  // namespace smtp
