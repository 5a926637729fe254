/*
 * Describes the standard font dispatch interface in a type library built once, and implements a
 * font object whose properties are read and written through IDispatch against that description.
 * get turns a FontDesc field into a VARIANT of the property's type; put converts the incoming
 * VARIANT to that type, stores it and calls the change callback with the whole font. readFrom is
 * the client side: it reads every getter of any IDispatch font into a FontDesc and fails on the
 * first property that cannot be read or converted.
 */
#include "com/font.h"

#include "com/dispatch.h"

namespace com {
namespace {

const TypeDesc& fontDispInterface() {
  // IFontDisp is the only type added to the library, so it is types[0].
  return stdOleTypeLibrary().types[0];
}

// The default also covers the four flag properties; unknown DISPIDs get VT_BOOL here but are
// rejected by get and put themselves.
VARTYPE typeOf(DISPID member) {
  switch (member) {
    case DISPID_FONT_NAME: return VT_BSTR;
    case DISPID_FONT_SIZE: return VT_R8;
    case DISPID_FONT_WEIGHT:
    case DISPID_FONT_CHARSET: return VT_I2;
    default: return VT_BOOL;
  }
}

}  // namespace

const TypeLibDesc& stdOleTypeLibrary() {
  // Built on the first call; static local initialisation runs once even with several threads.
  static const TypeLibDesc library = [] {
    TypeLibDesc lib;
    lib.name = "stdole";
    lib.libid = kLibidStdOle;
    lib.majorVersion = 2;
    lib.help = "OLE Automation";
    const TypeRef flag{VT_BOOL, ""};
    const TypeRef small{VT_I2, ""};
    lib.types.push_back(InterfaceBuilder(TypeKind::DispInterface, "IFontDisp", IID_IFontDisp, 0, "")
                            .property("Name", DISPID_FONT_NAME, {VT_BSTR, ""})
                            .property("Size", DISPID_FONT_SIZE, {VT_R8, ""})
                            .property("Bold", DISPID_FONT_BOLD, flag)
                            .property("Italic", DISPID_FONT_ITALIC, flag)
                            .property("Underline", DISPID_FONT_UNDER, flag)
                            .property("Strikethrough", DISPID_FONT_STRIKE, flag)
                            .property("Weight", DISPID_FONT_WEIGHT, small)
                            .property("Charset", DISPID_FONT_CHARSET, small)
                            .type());
    return lib;
  }();
  return library;
}

FontObject* FontObject::create(const FontDesc& font, Changed changed) {
  return new FontObject(font, std::move(changed));
}

HRESULT FontObject::readFrom(IDispatch* font, FontDesc* out) {
  if (!font || !out) return E_POINTER;
  // Fields collect in a local FontDesc so a failure leaves *out untouched.
  FontDesc read;
  for (const FuncDesc& f : fontDispInterface().functions) {
    if (f.kind != InvokeKind::PropertyGet) continue;
    Variant value;
    HRESULT hr = invokeWithArguments(font, f.dispid, DISPATCH_PROPERTYGET, {}, value.get(), nullptr, nullptr);
    // Converting in place lets a font that answers with another type, such as an integer size,
    // still yield the expected VT_R8.
    if (succeeded(hr)) hr = VariantChangeType(value.get(), value.get(), 0, typeOf(f.dispid));
    if (failed(hr)) return hr;
    const VARIANT& v = *value.get();
    switch (f.dispid) {
      case DISPID_FONT_NAME: read.name = utf8FromBstr(v.bstrVal); break;
      case DISPID_FONT_SIZE: read.size = v.dblVal; break;
      // Any nonzero VARIANT_BOOL becomes true.
      case DISPID_FONT_BOLD: read.bold = v.boolVal; break;
      case DISPID_FONT_ITALIC: read.italic = v.boolVal; break;
      case DISPID_FONT_UNDER: read.underline = v.boolVal; break;
      case DISPID_FONT_STRIKE: read.strikethrough = v.boolVal; break;
      case DISPID_FONT_WEIGHT: read.weight = v.iVal; break;
      case DISPID_FONT_CHARSET: read.charset = v.iVal; break;
    }
  }
  *out = read;
  return S_OK;
}

HRESULT FontObject::QueryInterface(const IID& iid, void** object) {
  if (!object) return E_POINTER;
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IFontDisp) return (*object = nullptr), E_NOINTERFACE;
  AddRef();
  *object = static_cast<IDispatch*>(this);
  return S_OK;
}

HRESULT FontObject::GetTypeInfoCount(uint32_t* count) {
  return count ? (*count = 0, S_OK) : E_POINTER;
}

HRESULT FontObject::GetTypeInfo(uint32_t, LCID, void** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT FontObject::GetIDsOfNames(const IID&, OLECHAR** names, uint32_t count, LCID, DISPID* ids) {
  return dispatchGetIDsOfNames(fontDispInterface(), names, count, ids);
}

HRESULT FontObject::get(DISPID member, VARIANT* result) const {
  // VARIANT's member initialisers zero it, so an unmatched field is never read uninitialised.
  VARIANT value;
  value.vt = typeOf(member);
  switch (member) {
    case DISPID_FONT_NAME: value.bstrVal = bstrFromUtf8(font_.name); break;
    case DISPID_FONT_SIZE: value.dblVal = font_.size; break;
    case DISPID_FONT_BOLD: value.boolVal = font_.bold ? kVariantTrue : kVariantFalse; break;
    case DISPID_FONT_ITALIC: value.boolVal = font_.italic ? kVariantTrue : kVariantFalse; break;
    case DISPID_FONT_UNDER: value.boolVal = font_.underline ? kVariantTrue : kVariantFalse; break;
    case DISPID_FONT_STRIKE: value.boolVal = font_.strikethrough ? kVariantTrue : kVariantFalse; break;
    case DISPID_FONT_WEIGHT: value.iVal = font_.weight; break;
    case DISPID_FONT_CHARSET: value.iVal = font_.charset; break;
    default: return DISP_E_MEMBERNOTFOUND;
  }
  // With no result wanted, the value is cleared so a Name BSTR is freed.
  if (!result) return VariantClear(&value), S_OK;
  // Whatever `result` held before is released before it is overwritten.
  VariantClear(result);
  *result = value;
  return S_OK;
}

HRESULT FontObject::put(DISPID member, const VARIANT& given) {
  // Unknown DISPIDs are rejected before any conversion.
  if (member < DISPID_FONT_NAME || member > DISPID_FONT_CHARSET || member == 1) return DISP_E_MEMBERNOTFOUND;
  Variant value;
  if (failed(VariantChangeType(value.get(), &given, 0, typeOf(member)))) return DISP_E_TYPEMISMATCH;
  const VARIANT& v = *value.get();
  switch (member) {
    case DISPID_FONT_NAME: font_.name = utf8FromBstr(v.bstrVal); break;
    case DISPID_FONT_SIZE:
      // A size of zero or less is refused and leaves the font unchanged.
      if (v.dblVal <= 0) return E_INVALIDARG;
      font_.size = v.dblVal;
      break;
    case DISPID_FONT_BOLD: font_.bold = v.boolVal; break;
    case DISPID_FONT_ITALIC: font_.italic = v.boolVal; break;
    case DISPID_FONT_UNDER: font_.underline = v.boolVal; break;
    case DISPID_FONT_STRIKE: font_.strikethrough = v.boolVal; break;
    case DISPID_FONT_WEIGHT: font_.weight = v.iVal; break;
    case DISPID_FONT_CHARSET: font_.charset = v.iVal; break;
  }
  // The callback runs after each successful put with the updated font.
  if (changed_) changed_(font_);
  return S_OK;
}

HRESULT FontObject::Invoke(DISPID member, const IID&, LCID, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO*, uint32_t* argumentError) {
  if (!params) return E_POINTER;
  // Any call with the put flag is a put; every other call is treated as a get with no arguments.
  if (flags & DISPATCH_PROPERTYPUT) {
    if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) return DISP_E_PARAMNOTFOUND;
    HRESULT hr = put(member, params->rgvarg[0]);
    // The one argument is index 0 in rgvarg.
    if (hr == DISP_E_TYPEMISMATCH && argumentError) *argumentError = 0;
    return hr;
  }
  if (params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
  return get(member, result);
}

}  // namespace com
