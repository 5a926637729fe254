/*
 * Decodes code page bytes into text through one iconv converter to UTF-16LE, owned from
 * constructor to destructor. decode resets the converter's shift state first and turns any byte
 * iconv rejects into the character with the same number.
 */
#include "documents/code_page_decoder.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Code pages with a plain iconv name get that name; every other number becomes CP plus the number,
// e.g. 1251 gives CP1251.
std::string iconvName(int codePage) {
  switch (codePage) {
    case 65001:
      return "UTF-8";
    case 10000:
      return "MACINTOSH";
    case 20127:
      return "ASCII";
    case 28591:
      return "ISO-8859-1";
    default:
      return "CP" + std::to_string(codePage);
  }
}

iconv_t openConverter(int codePage) {
  iconv_t cd = iconv_open("UTF-16LE", iconvName(codePage).c_str());
  // An unknown name falls back to CP1252; if that also fails, the decoder keeps kNoConverter and
  // maps bytes directly.
  if (cd == kNoConverter) cd = iconv_open("UTF-16LE", "CP1252");
  return cd;
}

}  // namespace

CodePageDecoder::CodePageDecoder(int codePage) : codePage_(codePage), converter_(openConverter(codePage)) {}

CodePageDecoder::~CodePageDecoder() {
  if (converter_ != kNoConverter) iconv_close(static_cast<iconv_t>(converter_));
}

QString CodePageDecoder::decode(const QByteArray& bytes) {
  QString text;
  if (converter_ == kNoConverter) {
    for (char byte : bytes) text.append(QChar(static_cast<unsigned char>(byte)));
    return text;
  }
  iconv_t cd = static_cast<iconv_t>(converter_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);

  const char* in = bytes.constData();
  size_t inLeft = static_cast<size_t>(bytes.size());
  char16_t buffer[256];
  while (inLeft > 0) {
    char* out = reinterpret_cast<char*>(buffer);
    size_t outLeft = sizeof buffer;
    size_t done = iconv(cd, const_cast<char**>(&in), &inLeft, &out, &outLeft);
    int error = errno;
    text.append(QStringView(buffer, (sizeof buffer - outLeft) / sizeof(char16_t)));
    // E2BIG only means the 256-unit buffer filled; the loop goes on converting the rest into the
    // emptied buffer.
    if (done != static_cast<size_t>(-1) || error == E2BIG) continue;
    // An undefined or incomplete sequence: keep its first byte as it stands and go on after it.
    text.append(QChar(static_cast<unsigned char>(*in)));
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return text;
}
