/*
 * Implements an automation collection of strings, described by the IStrings interface of a
 * built-in StdVCL type library. stringsInterface defines the members and their dispatch ids.
 * stdVclTypeLibrary wraps that interface in a library built once, on first use. StringCollection
 * takes its dispatch description from that library, stores items as UTF-8, and converts to and
 * from BSTR on each call.
 */
#include "com/strings.h"

namespace com {
namespace {

TypeDesc stringsInterface() {
  const TypeRef index{VT_I4, ""};
  const TypeRef text{VT_BSTR, ""};
  // Both Item entries use DISPID_VALUE, which makes Item the default property; Count, Add, Clear
  // and Remove take dispids 1 to 4.
  return InterfaceBuilder(TypeKind::Interface, "IStrings", IID_IStrings, kTypeDual | kTypeOleAutomation, "")
      .getter("Count", 1, index)
      .member("Item", DISPID_VALUE, InvokeKind::PropertyGet, {{"Index", index}, {"Value", text, kParamOut | kParamRetval}})
      .member("Item", DISPID_VALUE, InvokeKind::PropertyPut, {{"Index", index}, {"Value", text}})
      .method("Add", 2, {{"Item", text}, {"Value", index, kParamOut | kParamRetval}})
      .method("Clear", 3, {})
      .method("Remove", 4, {{"Index", index}})
      .type();
}

}  // namespace

const TypeLibDesc& stdVclTypeLibrary() {
  static const TypeLibDesc library{"StdVCL", kLibidStdVcl, 4, 0, 0, 0, "Standard VCL type library",
                                   {}, {stringsInterface()}};
  return library;
}

// types[0] is the IStrings description, the only type the library holds.
StringCollection::StringCollection() : DispatchFromType<IStrings>(stdVclTypeLibrary().types[0]) {}

HRESULT StringCollection::QueryInterface(const IID& iid, void** object) {
  if (!object) return E_POINTER;
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IStrings) return (*object = nullptr), E_NOINTERFACE;
  AddRef();
  *object = static_cast<IStrings*>(this);
  return S_OK;
}

HRESULT StringCollection::get_Count(int32_t* count) {
  if (!count) return E_POINTER;
  *count = int32_t(items_.size());
  return S_OK;
}

HRESULT StringCollection::get_Item(int32_t index, BSTR* item) {
  if (!item) return E_POINTER;
  if (!inRange(index)) return DISP_E_BADINDEX;
  *item = bstrFromUtf8(items_[size_t(index)]);
  return S_OK;
}

HRESULT StringCollection::put_Item(int32_t index, BSTR item) {
  if (!inRange(index)) return DISP_E_BADINDEX;
  items_[size_t(index)] = utf8FromBstr(item);
  return S_OK;
}

HRESULT StringCollection::Add(BSTR item, int32_t* index) {
  items_.push_back(utf8FromBstr(item));
  // index is optional; with two items already stored, Add reports 2.
  if (index) *index = int32_t(items_.size() - 1);
  return S_OK;
}

HRESULT StringCollection::Clear() {
  items_.clear();
  return S_OK;
}

HRESULT StringCollection::Remove(int32_t index) {
  if (!inRange(index)) return DISP_E_BADINDEX;
  // Later items shift down one place, so removing index 0 of three turns the old index 2 into 1.
  items_.erase(items_.begin() + index);
  return S_OK;
}

}  // namespace com
