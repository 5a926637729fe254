// The five functions the host calls by name. No exception crosses them.
#include <dlfcn.h>

#include <cstring>

#include "exports/cinebox_exports.h"
#include "frame/modlet_frame.h"

using namespace cinebox;

namespace {

constexpr Result kStop = 1;  // a visitor's "found it"

struct ClassFormQuery {
  std::uint32_t* size;
  modlet::CreateFunction* create;
  modlet::DestroyFunction* destroy;
};

struct InterfaceQuery {
  const Guid* iid;
  InstanceHeader* instance;
  void** out;
  Result result;
};

struct InfoWriter {
  modlet::ClassInfoRecord* position;  // null while counting
  std::size_t count;
};

Result countOrWriteClass(const ClassEntry& entry, void* context) {
  auto* writer = static_cast<InfoWriter*>(context);
  ++writer->count;
  if (writer->position)
    *writer->position++ = {entry.id, modlet::kClassVersion, modlet::kClassRecordInterfaceId,
                           modlet::kClassRecordFlags};
  return modlet::kOk;
}

Result countOrWriteInterface(const ClassEntry& owner, const InterfaceEntry& entry, void* context) {
  auto* writer = static_cast<InfoWriter*>(context);
  ++writer->count;
  if (writer->position)
    *writer->position++ = {owner.id, modlet::kClassVersion, entry.iid, modlet::kInterfaceRecordFlags};
  return modlet::kOk;
}

}  // namespace

extern "C" {

Result DllCanUnloadNow() {
  return liveObjectCount() != 0 ? modlet::kStillInUse : modlet::kOk;
}

Result DllGetClassForm(const Guid* classId, std::uint32_t* size, modlet::CreateFunction* create,
                       modlet::DestroyFunction* destroy) {
  ClassFormQuery query{size, create, destroy};
  const Result found = walkClassTable(
      classId,
      [](const ClassEntry& entry, void* context) -> Result {
        auto* q = static_cast<ClassFormQuery*>(context);
        if (q->size) *q->size = entry.instanceSize;
        if (q->create) *q->create = entry.create;
        if (q->destroy) *q->destroy = entry.destroy;
        return kStop;
      },
      nullptr, &query);
  return found == kStop ? modlet::kOk : modlet::kNoSuchClass;
}

Result DllGetClassInfo(modlet::HostAllocator* allocator, modlet::ClassInfoRecord** records) {
  if (!records) return modlet::kBadArgument;
  *records = nullptr;
  InfoWriter writer{nullptr, 0};
  walkClassTable(nullptr, countOrWriteClass, countOrWriteInterface, &writer);
  void* block =
      allocator ? allocator->ops->allocate(allocator, (writer.count + 1) * sizeof(modlet::ClassInfoRecord))
                : nullptr;
  if (!block) return modlet::kOutOfMemory;
  *records = static_cast<modlet::ClassInfoRecord*>(block);
  writer.position = *records;
  walkClassTable(nullptr, countOrWriteClass, countOrWriteInterface, &writer);
  // The terminator: both ids zero; its version and flags are not written.
  std::memset(&writer.position->classId, 0, sizeof(Guid));
  std::memset(&writer.position->interfaceId, 0, sizeof(Guid));
  return modlet::kOk;
}

Result DllGetClassObject(const void*, const void*, void**) {
  return modlet::kNoSuchClass;
}

Result DllGetInterface(InstanceHeader* instance, const Guid* classId, const Guid* iid, void** out) {
  if (!iid || !out) return modlet::kBadArgument;
  InterfaceQuery query{iid, instance, out, modlet::kNoSuchInterface};
  const Result found = walkClassTable(
      classId, nullptr,
      [](const ClassEntry&, const InterfaceEntry& entry, void* context) -> Result {
        auto* q = static_cast<InterfaceQuery*>(context);
        if (!(entry.iid == *q->iid)) return modlet::kOk;
        q->result = entry.creator(q->instance, q->out);
        return kStop;
      },
      &query);
  return found == kStop ? query.result : modlet::kNoSuchInterface;
}

}  // extern "C"

namespace cinebox {

// The library's own handle, found through an address inside it (no entry point hands it over here).
void* moduleHandle() {
  static void* handle = [] {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&DllGetInterface), &info) || !info.dli_fname)
      return static_cast<void*>(nullptr);
    // Already loaded: this only looks it up. The extra reference is dropped at once; the handle
    // stays valid while the library is loaded.
    void* self = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    // Linked into a program (tests), the program itself is the module.
    if (!self) self = dlopen(nullptr, RTLD_LAZY);
    if (self) dlclose(self);
    return self;
  }();
  return handle;
}

}  // namespace cinebox
