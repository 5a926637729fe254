// The base interfaces every component object speaks. An interface is an abstract class whose
// virtual functions sit in the object's table in declaration order, so a caller that knows only
// the slot number reaches the right member. None has a virtual destructor: an object is freed by
// its last Release, never deleted through an interface.
#pragma once

#include "com/guid.h"
#include "com/hresult.h"
#include "com/variant.h"

namespace com {

struct IUnknown {
  virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
  virtual HRESULT LockServer(int32_t lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// clang-format off
inline constexpr uint16_t DISPATCH_METHOD         = 0x1;
inline constexpr uint16_t DISPATCH_PROPERTYGET    = 0x2;
inline constexpr uint16_t DISPATCH_PROPERTYPUT    = 0x4;
inline constexpr uint16_t DISPATCH_PROPERTYPUTREF = 0x8;
inline constexpr DISPID DISPID_UNKNOWN     = -1;
inline constexpr DISPID DISPID_VALUE       = 0;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
// clang-format on

struct DISPPARAMS {
  VARIANT* rgvarg = nullptr;  // the arguments, last one first
  DISPID* rgdispidNamedArgs = nullptr;
  uint32_t cArgs = 0;
  uint32_t cNamedArgs = 0;
};

struct EXCEPINFO {
  uint16_t wCode = 0;
  uint16_t wReserved = 0;
  BSTR bstrSource = nullptr;
  BSTR bstrDescription = nullptr;
  BSTR bstrHelpFile = nullptr;
  uint32_t dwHelpContext = 0;
  void* pvReserved = nullptr;
  void* pfnDeferredFillIn = nullptr;
  HRESULT scode = S_OK;
};
// Frees the strings of an EXCEPINFO and zeroes it.
void clearExcepInfo(EXCEPINFO* info);

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(uint32_t* count) = 0;
  // Type information travels as registered type library descriptions here; this answers E_NOTIMPL.
  virtual HRESULT GetTypeInfo(uint32_t index, LCID locale, void** typeInfo) = 0;
  virtual HRESULT GetIDsOfNames(const IID& iid, OLECHAR** names, uint32_t count, LCID locale, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID member, const IID& iid, LCID locale, uint16_t flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* exception, uint32_t* argumentError) = 0;

 protected:
  ~IDispatch() = default;
};

// Holds one interface reference; releases it at the end of its scope.
template <typename I>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
  ~ComPtr() { reset(); }

  I* get() const { return p_; }
  I* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For an out parameter; a reference held until now is released.
  void** out() {
    reset();
    return reinterpret_cast<void**>(&p_);
  }
  I** outTyped() {
    reset();
    return &p_;
  }
  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }

 private:
  I* p_ = nullptr;
};

}  // namespace com
