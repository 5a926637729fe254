// The client side: a thread joins the component layer with CoInitialize, finds classes by ProgID
// in HKEY_CLASSES_ROOT of the registry store, and creates objects from the in-process servers the
// store names (InprocServer32). A server stays loaded for the life of the process once loaded: a
// Qt library cannot be unmapped safely.
#pragma once

#include <string_view>

#include "com/unknown.h"

namespace com {

inline constexpr uint32_t CLSCTX_INPROC_SERVER = 0x1;

// Counted per thread; S_FALSE when the thread had already joined.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// True on a thread between CoInitialize and its matching CoUninitialize.
bool isInitialized();

// CO_E_CLASSSTRING for a ProgID the store does not know.
HRESULT CLSIDFromProgID(const OLECHAR* progId, CLSID* clsid);
HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid);

// CO_E_NOTINITIALIZED before CoInitialize; REGDB_E_CLASSNOTREG when the class or its server path
// is not registered; CO_E_DLLNOTFOUND when the server cannot be loaded; CO_E_ERRORINDLL when it
// lacks DllGetClassObject.
HRESULT CoGetClassObject(const CLSID& clsid, uint32_t context, void* reserved, const IID& iid, void** object);
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, uint32_t context, const IID& iid, void** object);
// Forgets the servers whose DllCanUnloadNow answers S_OK (they stay mapped).
void CoFreeUnusedLibraries();

}  // namespace com
