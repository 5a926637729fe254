// The self-describing value of late-bound calls: a type tag and one value. A VARIANT owns what it
// holds (a BSTR, an interface reference) unless it is by reference, in which case it points at the
// caller's storage. VariantClear releases what it owns and leaves it EMPTY.
#pragma once

#include <cstdint>

#include "com/bstr.h"
#include "com/hresult.h"

namespace com {

struct IUnknown;
struct IDispatch;

// clang-format off
inline constexpr VARTYPE VT_EMPTY    = 0;
inline constexpr VARTYPE VT_I2       = 2;
inline constexpr VARTYPE VT_I4       = 3;
inline constexpr VARTYPE VT_R8       = 5;
inline constexpr VARTYPE VT_BSTR     = 8;
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_ERROR    = 10;
inline constexpr VARTYPE VT_BOOL     = 11;
inline constexpr VARTYPE VT_VARIANT  = 12;
inline constexpr VARTYPE VT_UNKNOWN  = 13;
inline constexpr VARTYPE VT_HRESULT  = 25;  // only as a function's declared result
inline constexpr VARTYPE VT_VOID     = 24;  // only as a function's declared result
inline constexpr VARTYPE VT_USERDEFINED = 29;  // only in type descriptions
inline constexpr VARTYPE VT_BYREF    = 0x4000;
inline constexpr VARTYPE VT_TYPEMASK = 0x0FFF;

// VariantChangeType flags.
inline constexpr uint16_t VARIANT_ALPHABOOL = 0x0002;  // Booleans to and from "True"/"False"
// clang-format on

struct VARIANT;

struct VARIANT {
  VARTYPE vt = VT_EMPTY;
  uint16_t reserved1 = 0;
  uint16_t reserved2 = 0;
  uint16_t reserved3 = 0;
  union {
    int64_t llVal = 0;  // the widest member; zero-initialises the whole value
    int16_t iVal;
    int32_t lVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    HRESULT scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    int32_t* plVal;
    VARIANT_BOOL* pboolVal;
    VARIANT* pvarVal;
  };
};

void VariantInit(VARIANT* v);
// Frees an owned BSTR, releases an owned interface; the VARIANT becomes EMPTY.
HRESULT VariantClear(VARIANT* v);
// A deep copy: a BSTR is duplicated, an interface gets a reference; `dest` is cleared first.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);
// Converts `source` (a by-reference source is read through) to `vt` into `dest`, which may be the
// same VARIANT. Numbers out of range: DISP_E_OVERFLOW; text that is no number, or a pair of types
// with no conversion: DISP_E_TYPEMISMATCH. Reals become integers by rounding half to even.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, uint16_t flags, VARTYPE vt);

// Small constructors for callers that build argument lists.
VARIANT variantFromI4(int32_t value);
VARIANT variantFromBool(bool value);
// The VARIANT owns a new BSTR of the text.
VARIANT variantFromUtf8(std::string_view text);

// Owns one VARIANT; clears it at the end of its scope.
class Variant {
 public:
  Variant() = default;
  explicit Variant(const VARIANT& owned) : v_(owned) {}
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { VariantClear(&v_); }
  VARIANT* get() { return &v_; }
  const VARIANT* get() const { return &v_; }

 private:
  VARIANT v_;
};

}  // namespace com
