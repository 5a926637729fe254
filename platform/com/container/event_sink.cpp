/*
 * The event sink turns event calls into transcript lines. Invoke looks up the dispatch id in the
 * events type to find the event's name and parameter names, formats each argument with
 * formatValue, passes the line to the printer, and counts the arrival under the name it showed.
 * QueryInterface hands out the same IDispatch pointer for IUnknown, IDispatch and the events
 * interface. Type information and name lookup are not offered.
 */
#include "event_sink.h"

#include <sstream>

namespace container {

using namespace com;

std::string formatValue(const VARIANT& value) {
  // Among references, only 32-bit integers, booleans and variants are followed. A variant
  // reference is formatted again through what it points to.
  if (value.vt & VT_BYREF) {
    switch (value.vt & VT_TYPEMASK) {
      case VT_I4: return std::to_string(*value.plVal);
      case VT_BOOL: return *value.pboolVal ? "true" : "false";
      case VT_VARIANT: return formatValue(*value.pvarVal);
      default: return "reference";
    }
  }
  switch (value.vt) {
    case VT_EMPTY: return "empty";
    case VT_I2: return std::to_string(value.iVal);
    case VT_I4: return std::to_string(value.lVal);
    case VT_R8: {
      std::ostringstream out;
      out << value.dblVal;
      return out.str();
    }
    // Any nonzero boolean counts as true.
    case VT_BOOL: return value.boolVal ? "true" : "false";
    // Quotes and backslashes get a backslash in front, and a newline becomes \n. For example, a"b
    // is shown as "a\"b".
    case VT_BSTR: {
      std::string shown = "\"";
      for (char c : utf8FromBstr(value.bstrVal)) {
        if (c == '"' || c == '\\') shown += '\\';
        if (c == '\n') shown += "\\n";
        else shown += c;
      }
      return shown + "\"";
    }
    case VT_DISPATCH:
    // A null object pointer is shown as "nothing".
    case VT_UNKNOWN: return value.punkVal ? "object" : "nothing";
    case VT_ERROR: return "error";
    // Any other type is shown by its number, for example "vt17".
    default: return "vt" + std::to_string(value.vt);
  }
}

HRESULT EventSink::QueryInterface(const IID& iid, void** object) {
  if (!object) return E_POINTER;
  // The events interface is only recognised when its type description is known.
  const bool events = events_ && iid == events_->guid;
  // The comma operator clears the out-pointer and then returns E_NOINTERFACE.
  if (iid != IID_IUnknown && iid != IID_IDispatch && !events) return (*object = nullptr), E_NOINTERFACE;
  AddRef();
  *object = static_cast<IDispatch*>(this);
  return S_OK;
}

HRESULT EventSink::GetTypeInfoCount(uint32_t* count) {
  // Reporting zero type infos tells callers that this sink has no type information to give.
  return count ? (*count = 0, S_OK) : E_POINTER;
}

HRESULT EventSink::GetTypeInfo(uint32_t, LCID, void** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT EventSink::GetIDsOfNames(const IID&, OLECHAR**, uint32_t, LCID, DISPID*) {
  return E_NOTIMPL;
}

HRESULT EventSink::Invoke(DISPID member, const IID&, LCID, uint16_t, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                          uint32_t*) {
  if (!params) return E_POINTER;
  const FuncDesc* event = nullptr;
  if (events_) {
    // If several functions share the dispid, the last one found wins.
    for (const FuncDesc& f : events_->functions)
      if (f.dispid == member) event = &f;
  }
  const std::string name = event ? event->name : "dispid" + std::to_string(member);
  std::string line = "event " + name;
  for (uint32_t i = 0; i < params->cArgs; ++i) {
    // Arguments arrive in reverse order. With cArgs 3, the first parameter (i = 0) is read from
    // rgvarg[2].
    const VARIANT& arg = params->rgvarg[params->cArgs - 1 - i];
    // Arguments beyond the described parameters, or any argument of an unknown event, are named by
    // position, for example #0.
    const std::string parameter = event && i < event->params.size() ? event->params[i].name : "#" + std::to_string(i);
    line += " " + parameter + "=" + formatValue(arg);
  }
  print_(line);
  // An event with no description is counted under its fallback name, for example "dispid7".
  ++arrivals_[name];
  return S_OK;
}

int EventSink::arrivals(const std::string& name) const {
  // A name that has never arrived counts as 0.
  auto it = arrivals_.find(name);
  return it == arrivals_.end() ? 0 : it->second;
}

}  // namespace container
