/*
 * Serves in-process class objects and records server registration in the per-user registry store.
 * getClassObject checks the requested class id and hands out a ClassFactory. Its CreateInstance
 * defers to the supplied creator, and its LockServer forwards to the shared ServerModule.
 * registerServer writes the class, ProgID and type library entries and undoes the class and ProgID
 * writes if any step fails. unregisterServer removes them again.
 */
#include "com/server.h"

#include "com/client.h"

namespace com {

HRESULT ClassFactory::QueryInterface(const IID& iid, void** object) {
  if (!object) return E_POINTER;
  if (iid != IID_IUnknown && iid != IID_IClassFactory) return (*object = nullptr), E_NOINTERFACE;
  AddRef();
  *object = static_cast<IClassFactory*>(this);
  return S_OK;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Aggregation is refused before the initialisation check, so a call with an outer object gets
  // CLASS_E_NOAGGREGATION even before initialisation.
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!isInitialized()) return CO_E_NOTINITIALIZED;
  return creator_(iid, object);
}

HRESULT ClassFactory::LockServer(int32_t lock) {
  if (lock) module_.lock();
  else module_.unlock();
  return S_OK;
}

HRESULT getClassObject(ServerModule& module, const CLSID& requested, const CLSID& served,
                       ClassFactory::Creator creator, const IID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (requested != served) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new ClassFactory(module, std::move(creator));
  HRESULT hr = factory->QueryInterface(iid, object);
  // The factory's creation reference is dropped here. On success the caller keeps the reference
  // QueryInterface added; on failure nothing keeps the factory.
  factory->Release();
  return hr;
}

}  // namespace com

#include <dlfcn.h>

#include <filesystem>

namespace com {

std::string libraryPathOf(const void* address) {
  Dl_info info{};
  // Empty when dladdr finds no loaded object holding the address or reports no file name.
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  std::error_code error;
  const auto canonical = std::filesystem::weakly_canonical(info.dli_fname, error);
  return error ? std::string(info.dli_fname) : canonical.string();
}

HRESULT registerServer(const ClassRegistration& registration, const TypeLibDesc& library,
                       const std::string& serverPath, const ExtraClassKeys& extraKeys) {
  if (serverPath.empty()) return SELFREG_E_CLASS;
  RegistrationWriter writer(registry::RegistryStore::user());
  const std::string clsid = formatGuid(registration.clsid);
  const std::string classKey = classesRootPath("CLSID\\" + clsid);
  const std::string progIdKey = classesRootPath(registration.progId);
  // Results are not checked per write. After a failure the writer refuses the rest, and ok() below
  // reports it.
  writer.setString(classKey, "", registration.description);
  writer.setString(classKey + "\\InprocServer32", "", serverPath);
  writer.setString(classKey + "\\InprocServer32", "ThreadingModel", registration.threadingModel);
  writer.setString(classKey + "\\ProgID", "", registration.progId);
  writer.setString(progIdKey, "", registration.description);
  writer.setString(progIdKey + "\\Clsid", "", clsid);
  writer.setString(classKey + "\\Version", "", registration.version);
  writer.setString(classKey + "\\TypeLib", "", formatGuid(registration.libid));
  if (extraKeys) extraKeys(writer, classKey, serverPath);
  // With no '/' rfind gives npos and the whole path becomes the folder. For example, /opt/x/s.so
  // gives /opt/x.
  const std::string folder = serverPath.substr(0, serverPath.rfind('/'));
  // RegisterTypeLib runs only if every write succeeded, and it keeps its own undo log, so this
  // rollback reverts only the class and ProgID entries.
  if (!writer.ok() || failed(RegisterTypeLib(library, serverPath, folder))) {
    writer.rollback();
    return SELFREG_E_CLASS;
  }
  return S_OK;
}

HRESULT unregisterServer(const ClassRegistration& registration, const TypeLibDesc& library) {
  registry::RegistryStore& store = registry::RegistryStore::user();
  const std::string root(kClassesRoot);
  // Keys that stay (a store that cannot be written) make the removal a failure, not a silent success.
  bool removed =
      deleteTreeAndEmptyParents(store, classesRootPath("CLSID\\" + formatGuid(registration.clsid)), root);
  // removed sits to the right of &&, so each removal still runs after an earlier one failed.
  removed = deleteTreeAndEmptyParents(store, classesRootPath(registration.progId), root) && removed;
  removed = succeeded(UnRegisterTypeLib(library)) && removed;
  return removed ? S_OK : SELFREG_E_CLASS;
}

}  // namespace com
