// The toy server's identities and interface, shared by the server and the tests that call it.
#pragma once

#include "com/dispatch.h"

namespace toy {

// clang-format off
inline constexpr com::GUID kLibid      {0x5B0D1E2A, 0x11C4, 0x4E55, {0x8A, 0x01, 0x6E, 0x33, 0x90, 0x2B, 0x41, 0x10}};
inline constexpr com::IID  IID_IToy    {0x5B0D1E2A, 0x11C4, 0x4E55, {0x8A, 0x01, 0x6E, 0x33, 0x90, 0x2B, 0x41, 0x11}};
inline constexpr com::IID  IID_IToyEvents{0x5B0D1E2A, 0x11C4, 0x4E55, {0x8A, 0x01, 0x6E, 0x33, 0x90, 0x2B, 0x41, 0x12}};
inline constexpr com::CLSID CLSID_Toy  {0x5B0D1E2A, 0x11C4, 0x4E55, {0x8A, 0x01, 0x6E, 0x33, 0x90, 0x2B, 0x41, 0x13}};
// clang-format on
inline constexpr const char* kProgId = "ToyLib.Toy";

struct IToy : com::IDispatch {
  virtual com::HRESULT Greet(com::BSTR name, com::BSTR* greeting) = 0;           // "Hello, NAME"
  virtual com::HRESULT get_Count(int32_t* count) = 0;
  virtual com::HRESULT put_Count(int32_t count) = 0;
  virtual com::HRESULT Twice(int32_t* value) = 0;                                 // doubles in place
  virtual com::HRESULT Fail(int32_t code) = 0;                                    // throws
  virtual com::HRESULT Fire(int32_t value, int32_t* answer) = 0;                  // events, see below
  virtual com::HRESULT get_Flag(com::VARIANT_BOOL* flag) = 0;
  virtual com::HRESULT put_Flag(com::VARIANT_BOOL flag) = 0;
  virtual com::HRESULT Fill(com::IDispatch* list, int32_t* count) = 0;           // adds "one", "two"

 protected:
  ~IToy() = default;
};

// Events: OnFired(Value) with dispid 1, then OnAsk(Value by reference) with dispid 2, whose
// changed value Fire hands back as its answer.
inline constexpr com::DISPID kOnFired = 1;
inline constexpr com::DISPID kOnAsk = 2;

}  // namespace toy
