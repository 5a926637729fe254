/*
 * Resolves a ProgID or CLSID through the user registry store to an in-process server library,
 * loads it with dlopen and asks its DllGetClassObject for the requested interface. Loaded servers
 * are cached by path in one map shared by all threads and guarded by a mutex, so each path is
 * opened only once while cached. A per-thread join count stands in for apartment initialisation:
 * CoGetClassObject, and through it CoCreateInstance, fail until CoInitialize has been called on
 * the calling thread. CoFreeUnusedLibraries drops cache entries whose DllCanUnloadNow answers
 * S_OK.
 */
#include "com/client.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "com/bstr.h"
#include "com/registration.h"
#include "registry/registry_store.h"

namespace com {
namespace {

using DllGetClassObjectFunction = HRESULT (*)(const CLSID&, const IID&, void**);
using DllCanUnloadNowFunction = HRESULT (*)();

struct LoadedServer {
  DllGetClassObjectFunction getClassObject = nullptr;
  DllCanUnloadNowFunction canUnloadNow = nullptr;
};

// Counts CoInitialize calls on this thread: the first returns S_OK, each later one S_FALSE, and
// each CoUninitialize undoes one.
thread_local int apartmentJoins = 0;

std::mutex serversMutex;
std::map<std::string, LoadedServer>& loadedServers() {
  static std::map<std::string, LoadedServer> servers;
  return servers;
}

HRESULT loadServer(const std::string& path, LoadedServer* server) {
  std::lock_guard lock(serversMutex);
  auto& servers = loadedServers();
  if (auto it = servers.find(path); it != servers.end()) return (*server = it->second), S_OK;
  // RTLD_NODELETE keeps the library's code mapped after its cache entry is erased, so objects it
  // already created can still be called.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    std::fprintf(stderr, "%s\n", dlerror());
    return CO_E_DLLNOTFOUND;
  }
  LoadedServer loaded;
  loaded.getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
  loaded.canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(handle, "DllCanUnloadNow"));
  // A missing DllCanUnloadNow is allowed; a missing DllGetClassObject fails before caching, so the
  // next request for this path calls dlopen again.
  if (!loaded.getClassObject) return CO_E_ERRORINDLL;
  servers[path] = loaded;
  *server = loaded;
  return S_OK;
}

}  // namespace

HRESULT CoInitialize(void*) {
  return apartmentJoins++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  // Surplus CoUninitialize calls are ignored, keeping the count from going negative.
  if (apartmentJoins > 0) --apartmentJoins;
}

bool isInitialized() {
  return apartmentJoins > 0;
}

HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = kNullGuid;
  // The ProgID becomes part of a registry path, so a backslash in it would reach a different key.
  if (progId.empty() || progId.find('\\') != std::string_view::npos) return CO_E_CLASSSTRING;
  const auto text = registry::RegistryStore::user().stringValue(classesRootPath(std::string(progId) + "\\Clsid"), "");
  if (!text) return CO_E_CLASSSTRING;
  const auto guid = parseGuid(*text);
  if (!guid) return CO_E_CLASSSTRING;
  *clsid = *guid;
  return S_OK;
}

HRESULT CLSIDFromProgID(const OLECHAR* progId, CLSID* clsid) {
  if (!progId) return E_POINTER;
  return CLSIDFromProgID(utf8FromUtf16(progId), clsid);
}

HRESULT CoGetClassObject(const CLSID& clsid, uint32_t, void*, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!isInitialized()) return CO_E_NOTINITIALIZED;
  // Reads the default value of CLSID\{GUID}\InprocServer32 under the classes root; an absent or
  // empty value means the class is not registered.
  const auto path = registry::RegistryStore::user().stringValue(
      classesRootPath("CLSID\\" + formatGuid(clsid) + "\\InprocServer32"), "");
  if (!path || path->empty()) return REGDB_E_CLASSNOTREG;
  LoadedServer server;
  if (HRESULT hr = loadServer(*path, &server); failed(hr)) return hr;
  return server.getClassObject(clsid, iid, object);
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, uint32_t context, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  ComPtr<IClassFactory> factory;
  // The factory reference held by the ComPtr is released when it leaves scope, after
  // CreateInstance has handed out the object.
  if (HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.out()); failed(hr)) return hr;
  return factory->CreateInstance(outer, iid, object);
}

void CoFreeUnusedLibraries() {
  std::lock_guard lock(serversMutex);
  auto& servers = loadedServers();
  for (auto it = servers.begin(); it != servers.end();) {
    // Entries whose server has no DllCanUnloadNow are never removed.
    if (it->second.canUnloadNow && it->second.canUnloadNow() == S_OK) it = servers.erase(it);
    else ++it;
  }
}

}  // namespace com
