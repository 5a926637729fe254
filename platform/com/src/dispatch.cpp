/*
 * Performs late-bound calls against a type description. Names become DISPIDs by matching FuncDesc
 * and parameter names; Invoke picks the FuncDesc by DISPID and invoke kind, turns each VARIANT
 * argument into one machine word (a by-value word-sized value or a pointer for out parameters and
 * the retval), and calls the object's vtable slot directly. A failure the member described through
 * SetErrorInfo becomes DISP_E_EXCEPTION with EXCEPINFO filled. invokeWithArguments is the client
 * side: it builds DISPPARAMS in reversed order and calls IDispatch::Invoke.
 */
#include "com/dispatch.h"

#include <algorithm>
#include <array>
#include <vector>

#include "com/error_info.h"

namespace com {
namespace {

// Seven words after the interface pointer, matching the fixed slot signature used in invokeSlot.
constexpr size_t kMaxWordArguments = 7;

// Types whose value fits in one word; any other by-value type, such as VT_R8, makes dispatchInvoke
// return E_NOTIMPL.
bool wordSized(VARTYPE vt) {
  return vt == VT_I2 || vt == VT_I4 || vt == VT_BOOL || vt == VT_BSTR || vt == VT_DISPATCH || vt == VT_UNKNOWN;
}

// The word a by-value argument travels in; small integers sign-extended as the callee expects.
uintptr_t wordOf(const VARIANT& v) {
  switch (v.vt) {
    case VT_I2: return uintptr_t(intptr_t(v.iVal));
    case VT_I4: return uintptr_t(intptr_t(v.lVal));
    case VT_BOOL: return uintptr_t(intptr_t(v.boolVal));
    case VT_BSTR: return reinterpret_cast<uintptr_t>(v.bstrVal);
    default: return reinterpret_cast<uintptr_t>(v.punkVal);
  }
}

// Where an out value of the declared type is written inside a VARIANT.
uintptr_t addressOfValue(VARIANT& v, VARTYPE declared) {
  // A VARIANT parameter receives the whole VARIANT; any other type receives the address of the
  // union, where every member starts.
  return declared == VT_VARIANT ? reinterpret_cast<uintptr_t>(&v) : reinterpret_cast<uintptr_t>(&v.llVal);
}

// An argument for a pointer parameter: the caller's own storage when it passed the declared type
// by reference, else a converted copy in `local` whose changes stay here.
HRESULT pointerArgument(VARIANT& arg, VARTYPE declared, VARIANT& local, uintptr_t* word) {
  // The caller's own typed storage is passed straight through, so the member's writes land in the
  // caller's variable.
  if (arg.vt == (VT_BYREF | declared) && declared != VT_VARIANT) {
    *word = reinterpret_cast<uintptr_t>(arg.plVal);
    return S_OK;
  }
  // A by-reference VARIANT is converted in place, so the caller's VARIANT takes the declared type
  // before the call and sees the member's writes after it.
  if (arg.vt == (VT_BYREF | VT_VARIANT)) {
    VARIANT* inner = arg.pvarVal;
    if (declared != VT_VARIANT) {
      if (failed(VariantChangeType(inner, inner, 0, declared))) return DISP_E_TYPEMISMATCH;
    }
    *word = addressOfValue(*inner, declared);
    return S_OK;
  }
  // Otherwise a copy in `local` is passed; whatever the member writes there is freed by
  // releaseLocals after the call.
  HRESULT hr = declared == VT_VARIANT ? VariantCopy(&local, &arg) : VariantChangeType(&local, &arg, 0, declared);
  if (failed(hr)) return DISP_E_TYPEMISMATCH;
  *word = addressOfValue(local, declared);
  return S_OK;
}

HRESULT checkNamedArguments(const DISPPARAMS& params, uint16_t flags) {
  // A put must carry exactly one named argument, DISPID_PROPERTYPUT, which invokeWithArguments
  // supplies; other calls accept no named arguments.
  const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  if (put) {
    if (params.cNamedArgs != 1 || !params.rgdispidNamedArgs || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
      return DISP_E_PARAMNOTFOUND;
    return S_OK;
  }
  return params.cNamedArgs == 0 ? S_OK : DISP_E_NONAMEDARGS;
}

// Turns a member's failure into DISP_E_EXCEPTION when it left a description for its caller.
HRESULT reportFailure(HRESULT hr, EXCEPINFO* exception) {
  ComPtr<IErrorInfo> info;
  // GetErrorInfo empties the thread's slot; with no description left the member's own failure code
  // is returned unchanged.
  if (GetErrorInfo(0, info.outTyped()) != S_OK) return hr;
  if (exception) {
    clearExcepInfo(exception);
    info->GetSource(&exception->bstrSource);
    info->GetDescription(&exception->bstrDescription);
    // scode keeps the member's original failure while the call itself reports DISP_E_EXCEPTION.
    exception->scode = hr;
  }
  return DISP_E_EXCEPTION;
}

}  // namespace

const FuncDesc* findFunction(const TypeDesc& type, DISPID member, uint16_t flags) {
  auto find = [&](InvokeKind kind) -> const FuncDesc* {
    for (const FuncDesc& f : type.functions)
      if (f.dispid == member && f.kind == kind) return &f;
    return nullptr;
  };
  // A put-by-reference falls back to a plain put when the type has no putref; a method call with
  // the get flag also set falls back to the property getter.
  if (flags & DISPATCH_PROPERTYPUTREF) {
    if (auto* f = find(InvokeKind::PropertyPutRef)) return f;
  }
  if (flags & DISPATCH_PROPERTYPUT) return find(InvokeKind::PropertyPut);
  if (flags & DISPATCH_METHOD) {
    if (auto* f = find(InvokeKind::Method)) return f;
  }
  if (flags & DISPATCH_PROPERTYGET) return find(InvokeKind::PropertyGet);
  return nullptr;
}

HRESULT dispatchGetIDsOfNames(const TypeDesc& type, OLECHAR** names, uint32_t count, DISPID* ids) {
  if (!names || !ids || count == 0) return E_POINTER;
  for (uint32_t i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  // A null name is matched as the empty string.
  const std::string wanted = utf8FromUtf16(names[0] ? names[0] : u"");
  const FuncDesc* function = nullptr;
  for (const FuncDesc& f : type.functions) {
    if (namesMatch(f.name, wanted)) {
      function = &f;
      break;
    }
  }
  if (!function) return DISP_E_UNKNOWNNAME;
  ids[0] = function->dispid;
  HRESULT hr = S_OK;
  // Named parameters map to their index in the function's parameter list; an unmatched one stays
  // DISPID_UNKNOWN and makes the result DISP_E_UNKNOWNNAME while the matched ids are still filled.
  for (uint32_t i = 1; i < count; ++i) {
    const std::string parameter = utf8FromUtf16(names[i] ? names[i] : u"");
    for (size_t p = 0; p < function->params.size(); ++p)
      if (namesMatch(function->params[p].name, parameter)) ids[i] = DISPID(p);
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT invokeSlot(void* interfacePointer, int slot, std::span<const uintptr_t> arguments) {
  if (!interfacePointer || slot < 0 || arguments.size() > kMaxWordArguments) return E_INVALIDARG;
  std::array<uintptr_t, kMaxWordArguments> w{};
  std::copy(arguments.begin(), arguments.end(), w.begin());
  // Extra words are ignored by a callee that takes fewer: the first ones travel in registers and
  // the caller removes what it pushed.
  using SlotFunction = HRESULT (*)(void*, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                                   uintptr_t);
  // The object's first word points at its vtable; `slot` indexes the function pointers in it.
  void* const* table = *static_cast<void* const* const*>(interfacePointer);
  auto function = reinterpret_cast<SlotFunction>(table[slot]);
  return function(interfacePointer, w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
}

HRESULT dispatchInvoke(const TypeDesc& type, IUnknown* object, DISPID member, uint16_t flags, DISPPARAMS* params,
                       VARIANT* result, EXCEPINFO* exception, uint32_t* argumentError) {
  if (!params) return E_POINTER;
  const FuncDesc* function = findFunction(type, member, flags);
  if (!function) return DISP_E_MEMBERNOTFOUND;
  if (HRESULT hr = checkNamedArguments(*params, flags); failed(hr)) return hr;
  const std::vector<ParamDesc>& declared = function->params;
  const bool hasRetval = !declared.empty() && (declared.back().flags & kParamRetval);
  // A retval parameter is last and is not passed by the caller: 3 declared parameters with a
  // retval need cArgs of 2.
  const size_t inputs = declared.size() - (hasRetval ? 1 : 0);
  if (params->cArgs != inputs) return DISP_E_BADPARAMCOUNT;
  // The retval also takes a word, so the limit counts every declared parameter.
  if (declared.size() > kMaxWordArguments) return E_NOTIMPL;

  std::vector<VARIANT> locals(declared.size());
  std::vector<uintptr_t> words(declared.size());
  auto releaseLocals = [&] {
    for (VARIANT& v : locals) VariantClear(&v);
  };
  for (size_t i = 0; i < inputs; ++i) {
    // rgvarg holds arguments last-first: with cArgs 3, declared parameter 0 is rgvarg[2].
    const uint32_t position = params->cArgs - 1 - uint32_t(i);
    VARIANT& arg = params->rgvarg[position];
    const ParamDesc& p = declared[i];
    HRESULT hr = S_OK;
    if (p.flags & kParamOut) {
      hr = pointerArgument(arg, p.type.vt, locals[i], &words[i]);
    } else if (!wordSized(p.type.vt)) {
      hr = E_NOTIMPL;
    } else {
      hr = VariantChangeType(&locals[i], &arg, 0, p.type.vt);
      words[i] = wordOf(locals[i]);
    }
    if (failed(hr)) {
      releaseLocals();
      // An unsupported parameter type is returned as is and sets no argument index.
      if (hr == E_NOTIMPL) return hr;
      if (argumentError) *argumentError = position;
      return DISP_E_TYPEMISMATCH;
    }
  }
  if (hasRetval) {
    const VARTYPE vt = declared.back().type.vt;
    VARIANT& retval = locals.back();
    // A typed retval has its vt preset so the local is a well-formed VARIANT once the member
    // writes the value into the union.
    retval.vt = vt == VT_VARIANT ? VT_EMPTY : vt;  // a VARIANT retval is written whole by the member
    words.back() = addressOfValue(retval, vt);
  }

  // Clears the thread's error info so only a description the member sets during this call is
  // reported.
  SetErrorInfo(0, nullptr);
  // The slot is the function's index in type.functions after the fixed dual-interface slots, so
  // the functions must be listed in vtable order.
  const HRESULT hr = invokeSlot(object, kFirstDualSlot + int(function - type.functions.data()), words);
  if (failed(hr)) {
    // On failure the retval is forgotten rather than cleared, since its contents were never handed
    // over by the member.
    if (hasRetval) locals.back() = VARIANT{};  // nothing was handed back
    releaseLocals();
    return reportFailure(hr, exception);
  }
  if (hasRetval && result) {
    VariantClear(result);
    *result = locals.back();
    locals.back() = VARIANT{};
  }
  releaseLocals();
  return hr;
}

HRESULT invokeWithArguments(IDispatch* target, DISPID member, uint16_t flags, std::span<const VARIANT> arguments,
                            VARIANT* result, EXCEPINFO* exception, uint32_t* argumentError) {
  if (!target) return E_POINTER;
  // Events call here hundreds of thousands of times in a long speech: the few arguments of a call
  // are reversed on the stack.
  constexpr size_t kOnStack = 8;
  // Up to eight arguments are reversed in a stack array; more use the vector.
  std::array<VARIANT, kOnStack> few;
  std::vector<VARIANT> many;
  std::span<VARIANT> reversed = few;
  if (arguments.size() > kOnStack) {
    many.resize(arguments.size());
    reversed = many;
  }
  reversed = reversed.first(arguments.size());
  // The reversed entries are plain copies that nothing here clears, so ownership of their values
  // stays with `arguments`.
  std::reverse_copy(arguments.begin(), arguments.end(), reversed.begin());
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params;
  params.rgvarg = reversed.empty() ? nullptr : reversed.data();
  params.cArgs = uint32_t(reversed.size());
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    // A put carries the single named DISPID that checkNamedArguments requires.
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  return target->Invoke(member, IID_IDispatch, 0, flags, &params, result, exception, argumentError);
}

}  // namespace com
