// The plug-in frame: the class table the exports walk, interface objects and the library-wide
// count of live interface objects that decides whether the library may be unloaded.
#pragma once

#include <cstddef>

#include <host/modlet_abi.h>

namespace cinebox {

using modlet::Guid;
using modlet::InstanceHeader;
using modlet::InterfaceObject;
using modlet::Result;

// How one kind of interface object is made: its slots, its size (the three common fields, or
// more for objects with fields of their own) and what its destruction runs besides freeing it.
struct InterfaceKind {
  const void* ops;
  std::size_t size;
  void (*destruct)(InterfaceObject* object);  // may be null
};

using InterfaceCreator = Result (*)(InstanceHeader* instance, void** out);

struct InterfaceEntry {
  Guid iid;
  InterfaceCreator creator;
};

struct ClassEntry {
  Guid id;
  std::uint32_t instanceSize;
  modlet::CreateFunction create;
  modlet::DestroyFunction destroy;
  const InterfaceEntry* interfaces;
  std::size_t interfaceCount;
};

// The seven classes in table order.
const ClassEntry* const* classTable();
std::size_t classCount();

using ClassVisitor = Result (*)(const ClassEntry& entry, void* context);
using InterfaceVisitor = Result (*)(const ClassEntry& owner, const InterfaceEntry& entry, void* context);
// Walks the classes that pass the filter (null: all) in table order; a non-zero visitor result
// ends the walk and is its result.
Result walkClassTable(const Guid* filter, ClassVisitor classVisitor, InterfaceVisitor interfaceVisitor,
                      void* context);

// Makes an interface object of `kind` on the instance (allocated from the instance's allocator)
// with one reference, holding a second reference on the instance until it is destroyed.
Result makeInterfaceObject(InstanceHeader* instance, const InterfaceKind& kind, void** out);

// The creator of an interface of the three common fields.
template <const InterfaceKind& Kind>
Result createInterface(InstanceHeader* instance, void** out) {
  return makeInterfaceObject(instance, Kind, out);
}

// The common slots, for any interface's ops table.
Result interfaceQuery(InterfaceObject* self, const Guid* iid, void** out);
std::uint32_t interfaceAddRef(InterfaceObject* self);
std::uint32_t interfaceRelease(InterfaceObject* self);

template <typename Face>
Result commonQuery(Face* self, const Guid* iid, void** out) {
  return interfaceQuery(reinterpret_cast<InterfaceObject*>(self), iid, out);
}
template <typename Face>
std::uint32_t commonAddRef(Face* self) {
  return interfaceAddRef(reinterpret_cast<InterfaceObject*>(self));
}
template <typename Face>
std::uint32_t commonRelease(Face* self) {
  return interfaceRelease(reinterpret_cast<InterfaceObject*>(self));
}

// The instance an interface object was made for.
template <typename Face>
InstanceHeader* ownerOf(Face* self) {
  return reinterpret_cast<InterfaceObject*>(self)->owner;
}

// Interface objects alive in the library.
int liveObjectCount();

// The library's module handle, as the host reads resources through it.
void* moduleHandle();

}  // namespace cinebox
