// Late binding from a type description: names to dispatch ids, and Invoke carried out by calling
// the member's slot in the object's function table with arguments taken from the caller's
// VARIANTs, as the platform's own type information does. Every argument of the interfaces served
// this way is an integer, a Boolean, a string or an interface, i.e. one machine word.
#pragma once

#include <span>
#include <vector>

#include "com/type_library.h"
#include "com/unknown.h"

namespace com {

// Names are matched without regard to case. ids[0] is the member, ids[1..] its named parameters;
// a name not found gets DISPID_UNKNOWN and the answer is DISP_E_UNKNOWNNAME.
HRESULT dispatchGetIDsOfNames(const TypeDesc& type, OLECHAR** names, uint32_t count, DISPID* ids);

// Invoke for a dual interface whose members are `type`'s functions from slot 7 on; `object` is the
// interface pointer of that type. Arguments arrive last first and are converted to the declared
// types (DISP_E_TYPEMISMATCH with *argumentError set to the argument's position on failure); a
// put takes its value as the one named argument DISPID_PROPERTYPUT; a by-reference argument is
// passed through for an [out] parameter; the retval becomes *result. A failing member that left
// error information answers DISP_E_EXCEPTION with that information in *exception.
HRESULT dispatchInvoke(const TypeDesc& type, IUnknown* object, DISPID member, uint16_t flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* exception, uint32_t* argumentError);

// Calls the member in `slot` of an interface's function table with up to seven word arguments.
HRESULT invokeSlot(void* interfacePointer, int slot, std::span<const uintptr_t> arguments);

// Calls a member through IDispatch::Invoke with the arguments in their declared order (they are
// handed over last first, as Invoke expects); for a put, the one argument is the value.
HRESULT invokeWithArguments(IDispatch* target, DISPID member, uint16_t flags, std::span<const VARIANT> arguments,
                            VARIANT* result, EXCEPINFO* exception, uint32_t* argumentError);

// The function with this dispid that answers `flags` (method before property get); null if none.
const FuncDesc* findFunction(const TypeDesc& type, DISPID member, uint16_t flags);

}  // namespace com

namespace com {

// IDispatch for an object whose interface `Interface` (derived from IDispatch) is described by
// `type`: late-bound calls reach the same members as early-bound ones.
template <typename Interface>
class DispatchFromType : public Interface {
 public:
  HRESULT GetTypeInfoCount(uint32_t* count) override { return count ? (*count = 0, S_OK) : E_POINTER; }
  HRESULT GetTypeInfo(uint32_t, LCID, void** typeInfo) override {
    if (typeInfo) *typeInfo = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(const IID&, OLECHAR** names, uint32_t count, LCID, DISPID* ids) override {
    return dispatchGetIDsOfNames(type_, names, count, ids);
  }
  HRESULT Invoke(DISPID member, const IID&, LCID, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, uint32_t* argumentError) override {
    return dispatchInvoke(type_, static_cast<Interface*>(this), member, flags, params, result, exception,
                          argumentError);
  }

 protected:
  explicit DispatchFromType(const TypeDesc& type) : type_(type) {}
  ~DispatchFromType() = default;

 private:
  const TypeDesc& type_;
};

}  // namespace com
