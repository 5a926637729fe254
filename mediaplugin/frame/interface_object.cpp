#include <cstddef>
#include <new>

#include "frame/modlet_frame.h"

namespace cinebox {

namespace {

// The host calls on one thread: a plain count.
int liveObjects = 0;

modlet::Object* asObject(InstanceHeader* instance) {
  return reinterpret_cast<modlet::Object*>(instance);
}

// Each block starts with the object's kind, so release knows its size and destructor; the
// object itself (the three common fields first) follows.
constexpr std::size_t kKindPrefix = alignof(std::max_align_t);
static_assert(kKindPrefix >= sizeof(const InterfaceKind*));

const InterfaceKind*& kindOf(InterfaceObject* object) {
  return *reinterpret_cast<const InterfaceKind**>(reinterpret_cast<char*>(object) - kKindPrefix);
}

void destroyObject(InterfaceObject* object) {
  InstanceHeader* instance = object->owner;
  const InterfaceKind* kind = kindOf(object);
  if (kind->destruct) kind->destruct(object);
  instance->allocator->ops->free(instance->allocator, reinterpret_cast<char*>(object) - kKindPrefix);
  --liveObjects;
  asObject(instance)->ops->release(asObject(instance));  // the reference held since creation
}

}  // namespace

int liveObjectCount() {
  return liveObjects;
}

Result makeInterfaceObject(InstanceHeader* instance, const InterfaceKind& kind, void** out) {
  *out = nullptr;
  modlet::HostAllocator* allocator = instance->allocator;
  const std::size_t size = kKindPrefix + kind.size;
  void* block = allocator ? allocator->ops->allocate(allocator, size) : nullptr;
  // As operator new does: a new-handler may free memory for another try.
  while (!block && allocator && std::get_new_handler()) {
    std::get_new_handler()();
    block = allocator->ops->allocate(allocator, size);
  }
  if (!block) return modlet::kOutOfMemory;
  auto* object = reinterpret_cast<InterfaceObject*>(static_cast<char*>(block) + kKindPrefix);
  kindOf(object) = &kind;
  object->owner = instance;
  object->refCount = 1;
  // One reference matches the object's first; the other is held until the object is destroyed.
  asObject(instance)->ops->addRef(asObject(instance));
  asObject(instance)->ops->addRef(asObject(instance));
  ++liveObjects;
  object->ops = kind.ops;
  *out = object;
  return modlet::kOk;
}

Result interfaceQuery(InterfaceObject* self, const Guid* iid, void** out) {
  modlet::Object* owner = asObject(self->owner);
  return owner->ops->queryInterface(owner, iid, out);
}

std::uint32_t interfaceAddRef(InterfaceObject* self) {
  modlet::Object* owner = asObject(self->owner);
  owner->ops->addRef(owner);
  return std::uint32_t(++self->refCount);
}

std::uint32_t interfaceRelease(InterfaceObject* self) {
  InstanceHeader* instance = self->owner;
  const int left = --self->refCount;
  if (left == 0) destroyObject(self);
  asObject(instance)->ops->release(asObject(instance));
  return std::uint32_t(left);
}

}  // namespace cinebox
