// Turns bytes of a Windows code page into text, as the bytes of a "\'hh" escape in a rich text
// document need. Backed by iconv; a byte that the code page does not define comes out as the
// character with the same number, so nothing of the document is silently dropped.
#pragma once

#include <QByteArray>
#include <QString>

class CodePageDecoder {
 public:
  // `codePage` is a Windows code page number (1252, 1251, 932, 65001, ...); one iconv does not
  // know falls back to 1252.
  explicit CodePageDecoder(int codePage);
  ~CodePageDecoder();
  CodePageDecoder(const CodePageDecoder&) = delete;
  CodePageDecoder& operator=(const CodePageDecoder&) = delete;

  int codePage() const { return codePage_; }
  QString decode(const QByteArray& bytes);

 private:
  int codePage_;
  void* converter_;  // iconv_t, or (void*)-1 when none could be opened
};
