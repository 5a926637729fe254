// Counted UTF-16 strings as they cross interfaces: the pointer is to the first character, the
// byte length sits in the word before it and a NUL follows the text. Whoever receives a BSTR as an
// out value frees it with SysFreeString. A process-wide count of live strings lets tests find leaks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "com/hresult.h"

namespace com {

using BSTR = OLECHAR*;

// Null for a null `text`.
BSTR SysAllocString(const OLECHAR* text);
// `length` characters from `text`; a null `text` gives that many NULs.
BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length);
void SysFreeString(BSTR text);
// Characters in the string; 0 for null, as a null BSTR is the empty string.
uint32_t SysStringLen(BSTR text);

// Strings allocated and not yet freed, in this process.
int64_t liveBstrCount();

// Conversions between BSTRs and UTF-8 (the control library's ANSI code page).
BSTR bstrFromUtf8(std::string_view text);
std::string utf8FromBstr(BSTR text);
std::u16string utf16FromUtf8(std::string_view text);
std::string utf8FromUtf16(std::u16string_view text);

// Owns one BSTR; frees it at the end of its scope.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::string_view utf8) : text_(bstrFromUtf8(utf8)) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(text_); }

  BSTR get() const { return text_; }
  // For an out parameter: the string held until now is freed.
  BSTR* out() {
    SysFreeString(text_);
    text_ = nullptr;
    return &text_;
  }
  std::string utf8() const { return utf8FromBstr(text_); }

 private:
  BSTR text_ = nullptr;
};

}  // namespace com
