// What an in-process server needs around its classes: the counts behind DllCanUnloadNow, a class
// factory, and the DllGetClassObject answer. Each server library keeps its own ServerModule.
#pragma once

#include <atomic>
#include <functional>

#include "com/ref_counted.h"
#include "com/unknown.h"

namespace com {

class ServerModule {
 public:
  void objectCreated() { ++objects_; }
  void objectDestroyed() { --objects_; }
  void lock() { ++locks_; }
  void unlock() { --locks_; }
  // S_OK when no object and no lock lives, else S_FALSE.
  HRESULT canUnloadNow() const { return objects_ == 0 && locks_ == 0 ? S_OK : S_FALSE; }

 private:
  std::atomic<int> objects_{0};
  std::atomic<int> locks_{0};
};

class ClassFactory final : private RefCounted, public IClassFactory {
 public:
  // Makes a new object and hands back its interface `iid`.
  using Creator = std::function<HRESULT(const IID& iid, void** object)>;
  ClassFactory(ServerModule& module, Creator creator) : module_(module), creator_(std::move(creator)) {}

  HRESULT QueryInterface(const IID& iid, void** object) override;
  ULONG AddRef() override { return addReference(); }
  ULONG Release() override { return releaseReference(); }
  // CO_E_NOTINITIALIZED on a thread that has not called CoInitialize; CLASS_E_NOAGGREGATION with an outer object.
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override;
  HRESULT LockServer(int32_t lock) override;

 private:
  ServerModule& module_;
  Creator creator_;
};

// DllGetClassObject for a server of one class: a new factory for `served`, else CLASS_E_CLASSNOTAVAILABLE.
HRESULT getClassObject(ServerModule& module, const CLSID& requested, const CLSID& served,
                       ClassFactory::Creator creator, const IID& iid, void** object);

}  // namespace com

#include <string>

#include "com/registration.h"
#include "com/type_library.h"

namespace com {

// The keys that make a class creatable by its ProgID from an in-process server.
struct ClassRegistration {
  CLSID clsid;
  std::string description;
  std::string progId;
  std::string threadingModel = "Apartment";
  GUID libid;
  std::string version;  // the type library's, "major.minor"
};

// The full path of the library holding `address` (a function of the server), without "..".
std::string libraryPathOf(const void* address);

// DllRegisterServer: CLSID\{clsid} with its description, InprocServer32 (the full path and
// ThreadingModel), ProgID, Version and TypeLib; the ProgID key with the description and Clsid;
// whatever `extraKeys` adds below the class key; the type library. A failure half-way removes
// what was written and answers SELFREG_E_CLASS.
using ExtraClassKeys = std::function<void(RegistrationWriter& writer, const std::string& classKey,
                                          const std::string& serverPath)>;
HRESULT registerServer(const ClassRegistration& registration, const TypeLibDesc& library,
                       const std::string& serverPath, const ExtraClassKeys& extraKeys = {});
// DllUnregisterServer: removes the class and ProgID keys, the type library, and the keys that
// leaves empty; SELFREG_E_CLASS when any of them stays (the store cannot be written).
HRESULT unregisterServer(const ClassRegistration& registration, const TypeLibDesc& library);

}  // namespace com
