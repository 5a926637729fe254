/*
 * Allocates length-prefixed UTF-16 strings: a 32-bit byte count sits just before the characters
 * the caller receives, and a terminating zero follows them. SysFreeString and SysStringLen step
 * back over that prefix to reach the block and its length. A process-wide atomic counter goes up
 * on each allocation and down on each free of a non-null string. Conversions between UTF-8 and
 * UTF-16 go through QString.
 */
#include "com/bstr.h"

#include <QString>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace com {
namespace {

std::atomic<int64_t> liveStrings{0};

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length) {
  // The block holds the 4-byte prefix, `length` characters and one terminator, so length 5 takes 4
  // + 6 × 2 = 16 bytes.
  auto* block = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) + (size_t(length) + 1) * sizeof(OLECHAR)));
  if (!block) return nullptr;
  // The prefix counts bytes, not characters: length 5 stores 10, and SysStringLen divides by the
  // character size to get 5 back.
  block[0] = length * uint32_t(sizeof(OLECHAR));
  BSTR chars = reinterpret_cast<BSTR>(block + 1);
  // With no source text the string is `length` zero characters rather than a failure.
  if (text) std::memcpy(chars, text, length * sizeof(OLECHAR));
  else std::memset(chars, 0, length * sizeof(OLECHAR));
  chars[length] = 0;
  ++liveStrings;
  return chars;
}

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  return SysAllocStringLen(text, uint32_t(std::char_traits<OLECHAR>::length(text)));
}

void SysFreeString(BSTR text) {
  if (!text) return;
  --liveStrings;
  std::free(reinterpret_cast<uint32_t*>(text) - 1);
}

uint32_t SysStringLen(BSTR text) {
  if (!text) return 0;
  return reinterpret_cast<const uint32_t*>(text)[-1] / uint32_t(sizeof(OLECHAR));
}

int64_t liveBstrCount() {
  return liveStrings.load();
}

std::u16string utf16FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size())).toStdU16String();
}

std::string utf8FromUtf16(std::u16string_view text) {
  return QString::fromUtf16(text.data(), qsizetype(text.size())).toStdString();
}

BSTR bstrFromUtf8(std::string_view text) {
  const std::u16string wide = utf16FromUtf8(text);
  return SysAllocStringLen(wide.data(), uint32_t(wide.size()));
}

std::string utf8FromBstr(BSTR text) {
  // A null BSTR reads as the empty string, since SysStringLen gives 0 for it.
  return utf8FromUtf16(std::u16string_view(text ? text : u"", SysStringLen(text)));
}

}  // namespace com
