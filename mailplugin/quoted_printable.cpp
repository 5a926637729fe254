#include "quoted_printable.h"

#include "mail_errors.h"
#include "mail_pump.h"
#include "message_texts.h"

namespace smtp {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr char kEndOfFile = 26;

}  // namespace

void TQuotedPrintable::Encode() {
  EncodeInto(stream_, lines_);
}

void TQuotedPrintable::Decode() {
  DecodeInto(lines_, stream_);
}

void TQuotedPrintable::EncodeInto(std::string_view data, TStringList& lines) {
  const MessagePump pump = messagePump();
  std::size_t pos = 0;
  do {
    const std::size_t start = pos;
    std::size_t end = data.size();
    while (pos < data.size()) {
      const char c = data[pos];
      if (pump) pump();
      if (c == '\r' || c == '\n') {
        // CR LF, a lone CR and a lone LF each end one line, so LF-only text keeps its blank lines.
        end = pos++;
        if (c == '\r' && pos < data.size() && data[pos] == '\n') {
          if (pump) pump();
          ++pos;
        }
        break;
      }
      if (pos - start >= kParagraphSize) throw EMailError(texts::kParagraphTooLarge);
      ++pos;
    }
    std::string_view paragraph = data.substr(start, end - start);
    paragraph = paragraph.substr(0, paragraph.find('\0'));
    SplitParagraph(paragraph, lines);
  } while (pos < data.size());
}

void TQuotedPrintable::SplitParagraph(std::string_view paragraph, TStringList& lines) {
  std::size_t start = 0;
  while (true) {
    std::string line;
    if (start + kLineWidth >= paragraph.size()) {
      EscapeLine(paragraph.substr(start), line);
      lines.push_back(std::move(line));
      return;
    }
    std::size_t cut = start + kLineWidth;
    while (cut > start && paragraph[cut] != ' ') --cut;
    if (cut == start) cut = start + kLineWidth;
    EscapeLine(paragraph.substr(start, cut - start), line);
    line += '=';
    lines.push_back(std::move(line));
    start = cut;
  }
}

void TQuotedPrintable::EscapeLine(std::string_view segment, std::string& out) {
  out.reserve(segment.size() + 8);
  for (char c : segment) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == '=' || byte >= 128) {
      out += '=';
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 15];
    } else {
      out += c;
    }
  }
}

void TQuotedPrintable::UnescapeLine(std::string_view line, std::string& out) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '=' && i + 1 < line.size()) {
      std::size_t digits = std::min<std::size_t>(2, line.size() - i - 1);
      int value = 0;
      bool hex = true;
      for (std::size_t k = 1; k <= digits && hex; ++k) {
        int digit = hexValue(line[i + k]);
        hex = digit >= 0;
        value = value * 16 + digit;
      }
      if (hex) {
        out += static_cast<char>(value);
        i += digits;
        continue;
      }
    }
    out += line[i];
  }
}

void TQuotedPrintable::DecodeInto(const TStringList& lines, std::string& stream) {
  std::string paragraph;
  for (const std::string& source : lines) {
    std::string_view line = source;
    const bool softBreak = !line.empty() && line.back() == '=';
    if (softBreak) line.remove_suffix(1);
    std::string decoded;
    UnescapeLine(line, decoded);
    if (!softBreak && (decoded.empty() || decoded.back() != kEndOfFile)) decoded += "\r\n";
    if (paragraph.size() + decoded.size() >= kParagraphSize - 1) throw EMailError(texts::kParagraphTooLarge);
    paragraph += decoded;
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
