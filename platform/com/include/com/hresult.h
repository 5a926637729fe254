// Result codes of the component layer and the scalar types its interfaces use. Every interface
// method answers an HRESULT: zero or positive is success, negative a failure whose low word is
// the code and whose facility says who defined it.
#pragma once

#include <cstdint>

namespace com {

using HRESULT = int32_t;
using ULONG = uint32_t;
using DISPID = int32_t;
using LCID = uint32_t;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using OLECHAR = char16_t;

// A true VARIANT_BOOL has every bit set, so it is -1 rather than 1; a 1 matches neither constant.
inline constexpr VARIANT_BOOL kVariantTrue = -1;
inline constexpr VARIANT_BOOL kVariantFalse = 0;

// S_FALSE (1) also counts as success here, so a caller that must tell "done" from "nothing to do"
// compares with S_OK instead.
constexpr bool succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool failed(HRESULT hr) { return hr < 0; }
// Keeps the bit pattern of the unsigned form: 0x80004005 becomes -2147467259, which is negative,
// so failed() holds for it.
constexpr HRESULT hresultCode(uint32_t value) { return static_cast<HRESULT>(value); }

// clang-format off
inline constexpr HRESULT S_OK                     = 0;
// Returned, for example, by GetErrorInfo when the thread's slot was empty.
inline constexpr HRESULT S_FALSE                  = 1;
inline constexpr HRESULT E_NOTIMPL                = hresultCode(0x80004001);
inline constexpr HRESULT E_NOINTERFACE            = hresultCode(0x80004002);
inline constexpr HRESULT E_POINTER                = hresultCode(0x80004003);
inline constexpr HRESULT E_FAIL                   = hresultCode(0x80004005);
inline constexpr HRESULT E_UNEXPECTED             = hresultCode(0x8000FFFF);
// Codes beginning 0x8007 wrap a system error number in their low word: 0x000E here and 0x0057 for
// E_INVALIDARG.
inline constexpr HRESULT E_OUTOFMEMORY            = hresultCode(0x8007000E);
inline constexpr HRESULT E_INVALIDARG             = hresultCode(0x80070057);
// The DISP_E codes are the ones Invoke and GetIDsOfNames answer to late-bound callers.
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE  = hresultCode(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND    = hresultCode(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND     = hresultCode(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH      = hresultCode(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME       = hresultCode(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS       = hresultCode(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE        = hresultCode(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION         = hresultCode(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW          = hresultCode(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX          = hresultCode(0x8002000B);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT     = hresultCode(0x8002000E);
inline constexpr HRESULT TYPE_E_REGISTRYACCESS    = hresultCode(0x8002801C);
inline constexpr HRESULT TYPE_E_LIBNOTREGISTERED  = hresultCode(0x8002801D);
inline constexpr HRESULT TYPE_E_CANTLOADLIBRARY   = hresultCode(0x80029C4A);
inline constexpr HRESULT CLASS_E_NOAGGREGATION    = hresultCode(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hresultCode(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG      = hresultCode(0x80040154);
// The connection codes and the SELFREG codes share values: 0x80040200 and 0x80040201 each appear
// twice, so only the call that returned the code says which meaning applies.
inline constexpr HRESULT CONNECT_E_NOCONNECTION   = hresultCode(0x80040200);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT    = hresultCode(0x80040201);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT  = hresultCode(0x80040202);
// Registration answers this for a type library that could not be recorded.
inline constexpr HRESULT SELFREG_E_TYPELIB        = hresultCode(0x80040200);
inline constexpr HRESULT SELFREG_E_CLASS          = hresultCode(0x80040201);
inline constexpr HRESULT CO_E_NOTINITIALIZED      = hresultCode(0x800401F0);
inline constexpr HRESULT CO_E_CLASSSTRING         = hresultCode(0x800401F3);
inline constexpr HRESULT CO_E_DLLNOTFOUND         = hresultCode(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL          = hresultCode(0x800401F9);
// Returned when an object is called from a thread other than its own apartment's.
inline constexpr HRESULT RPC_E_WRONG_THREAD       = hresultCode(0x8001010E);
// clang-format on

}  // namespace com
