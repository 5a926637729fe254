// Loading a Modlet library: its five exports, its class-information records, instances with the
// host's header, and interface objects on them. Unloading is refused while the library says
// interface objects are alive.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/modlet_abi.h"

namespace host {

class ModletHost;

class ModletLibrary {
 public:
  // Nothing, with the reason in *error, when the file does not load or lacks an export.
  static std::unique_ptr<ModletLibrary> open(const std::string& path, std::string* error);
  // The exports of a Modlet linked into this program (tests): nothing is loaded or unloaded.
  struct Exports {
    modlet::DllCanUnloadNowFunction canUnloadNow;
    modlet::DllGetClassFormFunction getClassForm;
    modlet::DllGetClassInfoFunction getClassInfo;
    modlet::DllGetClassObjectFunction getClassObject;
    modlet::DllGetInterfaceFunction getInterface;
  };
  static std::unique_ptr<ModletLibrary> linkedIn(const Exports& exports);
  ~ModletLibrary();  // unloads when the library allows it
  ModletLibrary(const ModletLibrary&) = delete;
  ModletLibrary& operator=(const ModletLibrary&) = delete;

  void* handle() const { return handle_; }

  // Every record DllGetClassInfo writes, terminator included; the array goes back to `host`.
  std::vector<modlet::ClassInfoRecord> classInfo(ModletHost& host) const;
  // The first class that lists the interface.
  std::optional<modlet::Guid> classOffering(ModletHost& host, const modlet::Guid& iid) const;

  // A new instance of the class with one reference (released through header->ops->release), or
  // null with the class's or the allocation's result in *result.
  modlet::InstanceHeader* createInstance(ModletHost& host, const modlet::Guid& classId,
                                         modlet::Result* result = nullptr);
  // The instance's interface through DllGetInterface.
  modlet::Result getInterface(modlet::InstanceHeader* instance, const modlet::Guid& iid, void** out) const;
  // An instance of the class and its interface in one step; the instance lives as long as the
  // interface object holds it.
  modlet::Result createInterface(ModletHost& host, const modlet::Guid& classId, const modlet::Guid& iid,
                                 void** out);

  modlet::Result canUnloadNow() const { return canUnloadNow_(); }
  // False (and the library stays) while the library reports live objects.
  bool unload();
  int liveInstances() const { return liveInstances_; }

 private:
  ModletLibrary() = default;
  static modlet::Result instanceQuery(modlet::Object* self, const modlet::Guid* iid, void** out);
  static std::uint32_t instanceAddRef(modlet::Object* self);
  static std::uint32_t instanceRelease(modlet::Object* self);

  void* handle_ = nullptr;
  modlet::DllCanUnloadNowFunction canUnloadNow_ = nullptr;
  modlet::DllGetClassFormFunction getClassForm_ = nullptr;
  modlet::DllGetClassInfoFunction getClassInfo_ = nullptr;
  modlet::DllGetClassObjectFunction getClassObject_ = nullptr;
  modlet::DllGetInterfaceFunction getInterface_ = nullptr;
  int liveInstances_ = 0;
};

}  // namespace host
