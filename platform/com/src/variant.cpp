/*
 * Implements VARIANT initialising, clearing, copying and converting among empty, 16- and 32-bit
 * integers, doubles, booleans, strings and interface pointers. VariantChangeType first reads
 * through by-reference values with dereferenced, then convert handles each case. Same types are
 * copied, and strings are parsed from or formatted into numbers. Interface targets go through
 * QueryInterface, and numeric targets round and range-check a double. VariantClear releases the
 * BSTRs and interface references a VARIANT owns; VariantCopy duplicates them.
 */
#include "com/variant.h"

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "com/unknown.h"

namespace com {
namespace {

// A numeric view of a scalar VARIANT; nothing for types that are not numbers.
std::optional<double> numberOf(const VARIANT& v) {
  switch (v.vt) {
    case VT_EMPTY: return 0.0;
    case VT_I2: return double(v.iVal);
    case VT_I4: return double(v.lVal);
    case VT_R8: return v.dblVal;
    // A true VARIANT boolean counts as -1.0.
    case VT_BOOL: return v.boolVal ? -1.0 : 0.0;
    default: return std::nullopt;
  }
}

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only ASCII A to Z are folded, which is enough for the two words compared below.
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Text to a number as a user would type it: optional blanks and sign, decimals, an exponent.
HRESULT parseNumber(BSTR text, uint16_t flags, double* out) {
  const std::u16string_view view(text ? text : u"", SysStringLen(text));
  if (flags & VARIANT_ALPHABOOL) {
    // With VARIANT_ALPHABOOL, TRUE or false parse to -1 and 0 before any numeric reading is tried.
    if (equalsIgnoringCase(view, u"True")) return *out = -1.0, S_OK;
    if (equalsIgnoringCase(view, u"False")) return *out = 0.0, S_OK;
  }
  const std::string ascii = utf8FromUtf16(view);
  // used counts the characters stod consumed, after its own skipping of leading whitespace.
  size_t used = 0;
  try {
    *out = std::stod(ascii, &used);
  } catch (const std::out_of_range&) {
    return DISP_E_OVERFLOW;
  } catch (const std::exception&) {
    return DISP_E_TYPEMISMATCH;
  }
  while (used < ascii.size() && ascii[used] == ' ') ++used;
  // Only trailing spaces may follow the number. " 12 " gives 12, "12x" and an empty string are
  // type mismatches, and 1e999 overflows.
  return used == ascii.size() ? S_OK : DISP_E_TYPEMISMATCH;
}

std::string formatNumber(const VARIANT& v, uint16_t flags) {
  switch (v.vt) {
    case VT_I2: return std::to_string(v.iVal);
    case VT_I4: return std::to_string(v.lVal);
    case VT_BOOL:
      if (flags & VARIANT_ALPHABOOL) return v.boolVal ? "True" : "False";
      return v.boolVal ? "-1" : "0";
    case VT_R8: {
      std::string text = std::to_string(v.dblVal);  // fixed, then trimmed of needless zeros
      if (text.find('.') != std::string::npos) {
        // std::to_string prints six decimals, so 2.5 becomes 2.500000, then 2.5; 3.0 goes through
        // 3. to 3.
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
      }
      return text;
    }
    default: return "";
  }
}

template <typename T>
HRESULT toInteger(double value, T* out) {
  const double rounded = std::nearbyint(value);  // the default rounding mode: half to even
  // The negated test also rejects NaN. For VT_I2, 32767.4 rounds to 32767 and fits, while 32767.5
  // rounds to 32768 and overflows.
  if (!(rounded >= double(std::numeric_limits<T>::min()) && rounded <= double(std::numeric_limits<T>::max())))
    return DISP_E_OVERFLOW;
  *out = T(rounded);
  return S_OK;
}

HRESULT convert(const VARIANT& from, uint16_t flags, VARTYPE vt, VARIANT* to) {
  to->vt = vt;
  if (from.vt == vt) return VariantCopy(to, &from);
  if (vt == VT_BSTR) {
    if (!numberOf(from)) return DISP_E_TYPEMISMATCH;
    // Only number-like sources convert to text, and VT_EMPTY becomes an empty string rather than
    // 0.
    to->bstrVal = from.vt == VT_EMPTY ? SysAllocStringLen(nullptr, 0) : bstrFromUtf8(formatNumber(from, flags));
    return S_OK;
  }
  if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
    if (from.vt != VT_DISPATCH && from.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
    // A null interface converts to a null of the wanted type without any QueryInterface.
    if (!from.punkVal) return (to->punkVal = nullptr), S_OK;
    void* object = nullptr;
    HRESULT hr = from.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &object);
    if (failed(hr)) return DISP_E_TYPEMISMATCH;
    to->punkVal = static_cast<IUnknown*>(object);
    return S_OK;
  }
  double number = 0;
  if (from.vt == VT_BSTR) {
    if (HRESULT hr = parseNumber(from.bstrVal, flags, &number); failed(hr)) return hr;
  } else if (auto n = numberOf(from)) {
    number = *n;
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  switch (vt) {
    case VT_I2: return toInteger(number, &to->iVal);
    case VT_I4: return toInteger(number, &to->lVal);
    case VT_R8: return (to->dblVal = number), S_OK;
    // Any nonzero number, such as 0.1 or -2, becomes VARIANT true.
    case VT_BOOL: return (to->boolVal = number != 0 ? kVariantTrue : kVariantFalse), S_OK;
    // An empty target needs no value, so any numeric or parsable source converts to it.
    case VT_EMPTY: return S_OK;
    default: return DISP_E_BADVARTYPE;
  }
}

// A by-reference VARIANT read as the value it points at (without owning anything).
VARIANT dereferenced(const VARIANT& v) {
  if (!(v.vt & VT_BYREF)) return v;
  VARIANT value;
  switch (v.vt & VT_TYPEMASK) {
    case VT_I4: value.vt = VT_I4, value.lVal = *v.plVal; break;
    case VT_BOOL: value.vt = VT_BOOL, value.boolVal = *v.pboolVal; break;
    case VT_VARIANT: return dereferenced(*v.pvarVal);
    // Other by-reference types become a VT_ERROR marker, which VariantChangeType rejects unless
    // VT_ERROR is the target.
    default: value.vt = VT_ERROR, value.scode = DISP_E_BADVARTYPE; break;
  }
  return value;
}

}  // namespace

void VariantInit(VARIANT* v) {
  *v = VARIANT{};
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_POINTER;
  if (v->vt == VT_BSTR) SysFreeString(v->bstrVal);
  else if ((v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) && v->punkVal) v->punkVal->Release();
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source) {
  if (!dest || !source) return E_POINTER;
  // Copying onto itself must stop here, since clearing dest would free the source's string or
  // reference.
  if (dest == source) return S_OK;
  VariantClear(dest);
  *dest = *source;
  // After the shallow copy, a string is duplicated and an interface gets an AddRef, so both
  // VARIANTs own their value.
  if (source->vt == VT_BSTR && source->bstrVal)
    dest->bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
  else if ((source->vt == VT_DISPATCH || source->vt == VT_UNKNOWN) && source->punkVal)
    source->punkVal->AddRef();
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, uint16_t flags, VARTYPE vt) {
  if (!dest || !source) return E_POINTER;
  const VARIANT from = dereferenced(*source);
  if (from.vt == VT_ERROR && vt != VT_ERROR) return DISP_E_TYPEMISMATCH;
  VARIANT result;
  HRESULT hr = convert(from, flags, vt, &result);
  if (failed(hr)) return hr;
  VariantClear(dest);  // after the conversion, so dest may be the source
  *dest = result;
  return S_OK;
}

VARIANT variantFromI4(int32_t value) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

VARIANT variantFromBool(bool value) {
  VARIANT v;
  v.vt = VT_BOOL;
  v.boolVal = value ? kVariantTrue : kVariantFalse;
  return v;
}

VARIANT variantFromUtf8(std::string_view text) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = bstrFromUtf8(text);
  return v;
}

}  // namespace com
