/*
 * Keeps one IErrorInfo per thread: SetErrorInfo replaces it while taking its own reference, and
 * GetErrorInfo passes that reference to the caller and empties the slot, so each description is
 * read at most once. ErrorObject is a reference-counted IErrorInfo holding an IID, a source and a
 * description as UTF-8 text. setErrorDescription creates one and stores it for the thread;
 * takeErrorDescription reads and consumes it, and clearExcepInfo frees the strings of an
 * EXCEPINFO.
 */
#include "com/error_info.h"

#include "com/ref_counted.h"

namespace com {
namespace {

class ErrorObject final : private RefCounted, public IErrorInfo {
 public:
  ErrorObject(const IID& iid, std::string_view source, std::string_view description)
      : iid_(iid), source_(source), description_(description) {}

  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid != IID_IUnknown && iid != IID_IErrorInfo) return (*object = nullptr), E_NOINTERFACE;
    AddRef();
    *object = static_cast<IErrorInfo*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return addReference(); }
  ULONG Release() override { return releaseReference(); }

  HRESULT GetGUID(GUID* iid) override { return iid ? (*iid = iid_, S_OK) : E_POINTER; }
  // Each call allocates a new BSTR that the caller must free.
  HRESULT GetSource(BSTR* source) override { return source ? (*source = bstrFromUtf8(source_), S_OK) : E_POINTER; }
  HRESULT GetDescription(BSTR* description) override {
    return description ? (*description = bstrFromUtf8(description_), S_OK) : E_POINTER;
  }
  HRESULT GetHelpFile(BSTR* helpFile) override { return helpFile ? (*helpFile = nullptr, S_OK) : E_POINTER; }
  HRESULT GetHelpContext(uint32_t* context) override { return context ? (*context = 0, S_OK) : E_POINTER; }

 private:
  IID iid_;
  std::string source_;
  std::string description_;
};

thread_local IErrorInfo* threadErrorInfo = nullptr;

}  // namespace

HRESULT SetErrorInfo(uint32_t, IErrorInfo* info) {
  // AddRef comes before Release so storing the object already held does not destroy it first.
  if (info) info->AddRef();
  if (threadErrorInfo) threadErrorInfo->Release();
  threadErrorInfo = info;
  return S_OK;
}

HRESULT GetErrorInfo(uint32_t, IErrorInfo** info) {
  if (!info) return E_POINTER;
  *info = threadErrorInfo;
  // The slot's reference moves to the caller without an AddRef.
  threadErrorInfo = nullptr;
  return *info ? S_OK : S_FALSE;
}

void setErrorDescription(const IID& iid, std::string_view source, std::string_view description) {
  auto* error = new ErrorObject(iid, source, description);
  SetErrorInfo(0, error);
  // After SetErrorInfo has taken its own reference, the creator's reference is dropped.
  error->Release();
}

std::string takeErrorDescription() {
  ComPtr<IErrorInfo> info;
  // No stored description gives an empty string.
  if (GetErrorInfo(0, info.outTyped()) != S_OK) return {};
  Bstr description;
  info->GetDescription(description.out());
  return description.utf8();
}

void clearExcepInfo(EXCEPINFO* info) {
  if (!info) return;
  SysFreeString(info->bstrSource);
  SysFreeString(info->bstrDescription);
  SysFreeString(info->bstrHelpFile);
  *info = EXCEPINFO{};
}

}  // namespace com
