/*
 * Loads a plug-in library with dlopen, or wraps one linked into the program, and binds its five
 * entry points. Each instance starts by asking the class form for a size and for create and
 * destroy functions. The host then allocates a zeroed block of that size, fills its header, and
 * keeps an InstanceRecord behind the header's first reserved word holding the class, destroy
 * function, owning library and reference count. The last release destroys the instance and frees
 * both, and liveInstances_ tracks how many remain.
 */
#include "host/modlet_loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <new>

#include "host/modlet_host.h"

namespace host {

namespace {

// What the host keeps in front of each instance it allocates.
struct InstanceRecord {
  modlet::Guid classId;
  modlet::DestroyFunction destroy;
  ModletLibrary* library;
  // The count starts at 1, for the reference createInstance returns.
  int references;
};

InstanceRecord* recordOf(modlet::InstanceHeader* header) {
  return reinterpret_cast<InstanceRecord*>(header->hostReserved1);
}

template <typename T>
bool bind(void* handle, const char* name, T* out, std::string* error) {
  *out = reinterpret_cast<T>(dlsym(handle, name));
  // Names the missing export. The caller's || chain stops at the first failure, so error names
  // only that one.
  if (!*out && error) *error = std::string("missing export ") + name;
  return *out != nullptr;
}

}  // namespace

std::unique_ptr<ModletLibrary> ModletLibrary::open(const std::string& path, std::string* error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    if (error) *error = dlerror();
    return nullptr;
  }
  std::unique_ptr<ModletLibrary> library(new ModletLibrary);
  // The handle is set before the exports are bound, so a failed bind destroys the library through
  // unload, which closes the handle unless canUnloadNow refuses.
  library->handle_ = handle;
  if (!bind(handle, modlet::kExportCanUnloadNow, &library->canUnloadNow_, error) ||
      !bind(handle, modlet::kExportGetClassForm, &library->getClassForm_, error) ||
      !bind(handle, modlet::kExportGetClassInfo, &library->getClassInfo_, error) ||
      !bind(handle, modlet::kExportGetClassObject, &library->getClassObject_, error) ||
      !bind(handle, modlet::kExportGetInterface, &library->getInterface_, error)) {
    return nullptr;
  }
  return library;
}

// A linked-in library has no handle, so unload returns true at once and never asks canUnloadNow.
std::unique_ptr<ModletLibrary> ModletLibrary::linkedIn(const Exports& exports) {
  std::unique_ptr<ModletLibrary> library(new ModletLibrary);
  library->canUnloadNow_ = exports.canUnloadNow;
  library->getClassForm_ = exports.getClassForm;
  library->getClassInfo_ = exports.getClassInfo;
  library->getClassObject_ = exports.getClassObject;
  library->getInterface_ = exports.getInterface;
  return library;
}

ModletLibrary::~ModletLibrary() {
  unload();
}

bool ModletLibrary::unload() {
  if (!handle_) return true;
  // A library that reports it cannot unload keeps its handle and can be asked again later.
  if (canUnloadNow_ && canUnloadNow_() != modlet::kOk) return false;
  dlclose(handle_);
  handle_ = nullptr;
  return true;
}

std::vector<modlet::ClassInfoRecord> ModletLibrary::classInfo(ModletHost& host) const {
  modlet::ClassInfoRecord* records = nullptr;
  std::vector<modlet::ClassInfoRecord> out;
  if (getClassInfo_(host.allocator(), &records) != modlet::kOk || !records) return out;
  // The list ends with a record whose class and interface ids are both null. That record is copied
  // too, so a successful call never gives an empty result.
  for (const modlet::ClassInfoRecord* r = records;; ++r) {
    out.push_back(*r);
    if (r->classId == modlet::kNullGuid && r->interfaceId == modlet::kNullGuid) break;
  }
  // The records came from the host allocator passed in, so they go back to it.
  host.allocator()->ops->free(host.allocator(), records);
  return out;
}

std::optional<modlet::Guid> ModletLibrary::classOffering(ModletHost& host, const modlet::Guid& iid) const {
  for (const modlet::ClassInfoRecord& r : classInfo(host))
    if (r.interfaceId == iid && r.flags == modlet::kInterfaceRecordFlags) return r.classId;
  return std::nullopt;
}

modlet::InstanceHeader* ModletLibrary::createInstance(ModletHost& host, const modlet::Guid& classId,
                                                      modlet::Result* result) {
  static const modlet::ObjectOps ops = {&ModletLibrary::instanceQuery, &ModletLibrary::instanceAddRef,
                                        &ModletLibrary::instanceRelease};
  std::uint32_t size = 0;
  modlet::CreateFunction create = nullptr;
  modlet::DestroyFunction destroy = nullptr;
  modlet::Result r = getClassForm_(&classId, &size, &create, &destroy);
  // A block smaller than the header could not hold the fields the host writes into it.
  if (r == modlet::kOk && size < sizeof(modlet::InstanceHeader)) r = modlet::kBadArgument;
  void* block = r == modlet::kOk ? std::calloc(1, size) : nullptr;
  auto* record = r == modlet::kOk ? new (std::nothrow) InstanceRecord{classId, destroy, this, 1} : nullptr;
  if (r == modlet::kOk && (!block || !record)) r = modlet::kOutOfMemory;
  if (r != modlet::kOk) {
    std::free(block);
    delete record;
    if (result) *result = r;
    return nullptr;
  }
  auto* header = static_cast<modlet::InstanceHeader*>(block);
  header->ops = &ops;
  // The host sets all its header fields before create runs, so create can already use the callback
  // and allocator.
  header->hostReserved1 = reinterpret_cast<std::uintptr_t>(record);
  header->callback = host.callback();
  header->allocator = host.allocator();
  r = create ? create(header) : modlet::kOk;
  // A failed create is undone without calling destroy and without counting the instance.
  if (r != modlet::kOk) {
    delete record;
    std::free(block);
    if (result) *result = r;
    return nullptr;
  }
  ++liveInstances_;
  if (result) *result = modlet::kOk;
  return header;
}

modlet::Result ModletLibrary::getInterface(modlet::InstanceHeader* instance, const modlet::Guid& iid,
                                           void** out) const {
  return getInterface_(instance, &recordOf(instance)->classId, &iid, out);
}

modlet::Result ModletLibrary::createInterface(ModletHost& host, const modlet::Guid& classId,
                                              const modlet::Guid& iid, void** out) {
  *out = nullptr;
  modlet::Result result = modlet::kOk;
  modlet::InstanceHeader* instance = createInstance(host, classId, &result);
  if (!instance) return result;
  result = getInterface(instance, iid, out);
  // The creator's reference is dropped here, and the instance outlives it only if the library's
  // getInterface took a reference of its own.
  instance->ops->release(reinterpret_cast<modlet::Object*>(instance));
  return result;
}

modlet::Result ModletLibrary::instanceQuery(modlet::Object* self, const modlet::Guid* iid, void** out) {
  auto* header = reinterpret_cast<modlet::InstanceHeader*>(self);
  return recordOf(header)->library->getInterface(header, *iid, out);
}

std::uint32_t ModletLibrary::instanceAddRef(modlet::Object* self) {
  return std::uint32_t(++recordOf(reinterpret_cast<modlet::InstanceHeader*>(self))->references);
}

std::uint32_t ModletLibrary::instanceRelease(modlet::Object* self) {
  auto* header = reinterpret_cast<modlet::InstanceHeader*>(self);
  InstanceRecord* record = recordOf(header);
  const int left = --record->references;
  if (left == 0) {
    // destroy runs before the block is freed, while the header and record are still valid.
    if (record->destroy) record->destroy(header);
    --record->library->liveInstances_;
    delete record;
    std::free(header);
  }
  return std::uint32_t(left);
}

}  // namespace host
