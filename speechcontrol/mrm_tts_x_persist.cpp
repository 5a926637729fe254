// Saving and loading the control's properties by name: every property of IMrmTTSX with a get and a
// put of a plain value, read and set through the control's own dispatch interface, so a loaded
// value takes the same road as a container's put.
#include "com/dispatch.h"
#include "mrm_tts_x_members.h"

namespace mrm {

using namespace com;

namespace {

// The properties that persist, in the interface's order (Language before Voice).
std::vector<const FuncDesc*> persistedProperties() {
  const TypeDesc& type = *mrmTTSLibrary().find(IID_IMrmTTSX);
  std::vector<const FuncDesc*> properties;
  for (const FuncDesc& get : type.functions) {
    if (get.kind != InvokeKind::PropertyGet || get.params.size() != 1) continue;
    if (get.params[0].type.vt == VT_DISPATCH) continue;
    if (findFunction(type, get.dispid, DISPATCH_PROPERTYPUT)) properties.push_back(&get);
  }
  return properties;
}

}  // namespace

HRESULT TMrmTTSX::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_MrmTTSX;
  return S_OK;
}

HRESULT TMrmTTSX::InitNew() {
  return S_OK;
}

HRESULT TMrmTTSX::Save(IPropertyBag* bag, int32_t, int32_t) {
  if (!bag) return E_POINTER;
  for (const FuncDesc* property : persistedProperties()) {
    Variant value;
    HRESULT hr = invokeWithArguments(this, property->dispid, DISPATCH_PROPERTYGET, {}, value.get(), nullptr, nullptr);
    if (succeeded(hr)) hr = bag->Write(utf16FromUtf8(property->name).c_str(), value.get());
    if (failed(hr)) return hr;
  }
  return S_OK;
}

HRESULT TMrmTTSX::Load(IPropertyBag* bag, void* errorLog) {
  if (!bag) return E_POINTER;
  for (const FuncDesc* property : persistedProperties()) {
    Variant value;
    value.get()->vt = property->params[0].type.vt;
    if (failed(bag->Read(utf16FromUtf8(property->name).c_str(), value.get(), errorLog))) continue;  // not saved
    EXCEPINFO exception;
    const HRESULT hr =
        invokeWithArguments(this, property->dispid, DISPATCH_PROPERTYPUT, {value.get(), 1}, nullptr, &exception, nullptr);
    if (failed(hr)) {
      const HRESULT code = hr == DISP_E_EXCEPTION ? exception.scode : hr;
      if (hr == DISP_E_EXCEPTION)
        setErrorDescription(IID_IPersistPropertyBag, kMrmTTSXProgId, utf8FromBstr(exception.bstrDescription));
      clearExcepInfo(&exception);
      return code;
    }
  }
  return S_OK;
}

}  // namespace mrm
