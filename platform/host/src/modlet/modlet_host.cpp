// The host's callback, its table of offered interfaces and its notifier.
#include "host/modlet_host.h"

#include <algorithm>

#include "gdi/gdi.h"
#include "host/modlet_loader.h"
#include "host_impl.h"

namespace host {

namespace {

// Looks for the class in three places in turn: a factory set with answerCreate, the host's own
// objects, then the loaded library. A factory's answer is final even when it refuses the
// interface, and the host's own answer passes on to the library only on kNoSuchClass.
modlet::Result createInstance(modlet::HostCallback* self, const modlet::Guid* classId,
                              const modlet::Guid* iid, void** out) {
  if (!out) return modlet::kBadArgument;
  *out = nullptr;
  // This runs after out is cleared, so a null class or interface id still leaves *out null.
  if (!classId || !iid) return modlet::kBadArgument;
  ModletHost::Impl* impl = implOf(self);
  if (const ModletHost::ObjectFactory* factory = impl->owner->factoryFor(*classId)) return (*factory)(*iid, out);
  const modlet::Result own = impl->createHostObject(*classId, *iid, out);
  if (own != modlet::kNoSuchClass) return own;
  if (impl->library()) return impl->library()->createInterface(*impl->owner, *classId, *iid, out);
  return modlet::kNoSuchClass;
}

// The module handle is the library's own: its resources are read through it as it stands.
void* beginResourceUse(modlet::HostCallback* self, void* module, std::uintptr_t* token) {
  // Every begin counts, even when the module is withheld, and the matching end takes it back
  // whatever the token. resourceUsesOpen shows the begins not yet ended.
  ++implOf(self)->resourceUses;
  if (token) *token = 1;
  // Returning null when the host hides library resources leaves the library with no module to read
  // from.
  return implOf(self)->owner->libraryResourcesHidden() ? nullptr : module;
}

void endResourceUse(modlet::HostCallback* self, void*, std::uintptr_t) {
  --implOf(self)->resourceUses;
}

// The entries follow HostCallbackOps slot order, and the fifth slot is left empty.
const modlet::HostCallbackOps kCallbackOps = {commonQuery, commonAddRef,     commonRelease, createInstance,
                                              nullptr,     beginResourceUse, endResourceUse};

modlet::Result registerListener(modlet::HostNotifier* self, modlet::Object* listener,
                                const modlet::Guid* notice, std::uintptr_t, std::uintptr_t) {
  if (!listener || !notice) return modlet::kBadArgument;
  // Held and called as what it is: its slots take a listener, not a bare object.
  auto* target = reinterpret_cast<modlet::NoticeListener*>(listener);
  // The listener keeps this reference until dropListeners. Registering one twice holds two
  // references and has it notified twice per broadcast.
  target->ops->addRef(target);
  implOf(self)->listeners.push_back({target, *notice});
  return modlet::kOk;
}

const modlet::HostNotifierOps kNotifierOps = {commonQuery, commonAddRef, commonRelease, registerListener};

template <typename Face, typename Ops>
void bind(Bound<Face>& bound, const Ops* ops, ModletHost::Impl* impl) {
  bound.face.ops = ops;
  bound.impl = impl;
}

}  // namespace

ModletHost::Impl::Impl(ModletHost* owner) : owner(owner) {
  bind(callback, &kCallbackOps, this);
  bind(allocator, &kAllocatorOps, this);
  bind(values, &kValuesOps, this);
  bind(handles, &kHandlesOps, this);
  bind(lists, &kListsOps, this);
  bind(scripting, &kScriptingOps, this);
  bind(kindZero, &kKindZeroOps, this);
  bind(members, &kMembersOps, this);
  bind(cast, &kCastOps, this);
  bind(notifier, &kNotifierOps, this);
  bind(registry, &kRegistryCacheOps, this);
  bind(modletDict, &kDictOps, this);
}

ModletHost::Impl::~Impl() {
  // Any blocks still listed at teardown are freed here.
  for (void* block : blocks) std::free(block);
  // The stage device context is released before the window surface is unregistered.
  if (stageDc) {
    gdi::releaseDC(stageWindow(), stageDc);
    gdi::unregisterWindowSurface(stageWindow());
  }
}

ModletLibrary* ModletHost::Impl::library() const {
  return owner->library_;
}

modlet::Result ModletHost::Impl::query(const modlet::Guid& iid, void** out) {
  if (!out) return modlet::kBadArgument;
  *out = nullptr;
  const auto& withheld = owner->withheld_;
  // A withheld interface is refused before any other check, whatever the host kind.
  if (std::find(withheld.begin(), withheld.end(), iid) != withheld.end()) return modlet::kNoSuchInterface;
  const ModletHost::Kind kind = owner->kind_;
  void* face = nullptr;
  if (iid == modlet::kIidHostValues) face = &values.face;
  if (iid == modlet::kIidHostAllocator) face = &allocator.face;
  if (iid == modlet::kIidHostHandles) face = &handles.face;
  if (iid == modlet::kIidHostLists) face = &lists.face;
  if (iid == modlet::kIidHostNotifier) face = &notifier.face;
  // Scripting, members and cast are offered only by a Scripting host, and kind zero only by a
  // KindZero host. The values, allocator, handles, lists and notifier faces are offered by any
  // host.
  if (iid == modlet::kIidHostScripting && kind == ModletHost::Kind::Scripting) face = &scripting.face;
  if (iid == modlet::kIidHostKindZero && kind == ModletHost::Kind::KindZero) face = &kindZero.face;
  if (iid == modlet::kIidHostMembers && kind == ModletHost::Kind::Scripting) face = &members.face;
  // Reached through the stage, the scripting host's cast object.
  if (iid == modlet::kIidHostCast && kind == ModletHost::Kind::Scripting) face = &cast.face;
  if (!face) return modlet::kNoSuchInterface;
  // The count rises only on success, and outstandingReferences reads it back.
  ++outstanding;
  *out = face;
  return modlet::kOk;
}

ModletHost::ModletHost() : impl_(std::make_unique<Impl>(this)) {}
ModletHost::~ModletHost() {
  // Releasing listeners in the body runs while impl_ is still alive.
  dropListeners();
}

modlet::HostCallback* ModletHost::callback() {
  return &impl_->callback.face;
}
modlet::HostAllocator* ModletHost::allocator() {
  return &impl_->allocator.face;
}
modlet::HostValues* ModletHost::values() {
  return &impl_->values.face;
}
modlet::HostHandles* ModletHost::handles() {
  return &impl_->handles.face;
}
modlet::HostLists* ModletHost::lists() {
  return &impl_->lists.face;
}
modlet::HostScripting* ModletHost::scripting() {
  return &impl_->scripting.face;
}
modlet::HostNotifier* ModletHost::notifier() {
  return &impl_->notifier.face;
}
modlet::HostRegistryCache* ModletHost::registryCache() {
  return &impl_->registry.face;
}
modlet::HostDict* ModletHost::modletDictionary() {
  return &impl_->modletDict.face;
}

void ModletHost::answerCreate(const modlet::Guid& classId, ObjectFactory factory) {
  // There is at most one factory per class: an old one is dropped first, and an empty factory only
  // removes.
  std::erase_if(factories_, [&](const auto& entry) { return entry.first == classId; });
  if (factory) factories_.emplace_back(classId, std::move(factory));
}

const ModletHost::ObjectFactory* ModletHost::factoryFor(const modlet::Guid& classId) const {
  for (const auto& [factoryClass, factory] : factories_)
    if (factoryClass == classId) return &factory;
  return nullptr;
}

modlet::Result ModletHost::broadcast(const modlet::Guid& notice) {
  modlet::Result last = modlet::kOk;
  for (const Impl::Listener& listener : impl_->listeners) {
    if (!(listener.notice == notice)) continue;
    const modlet::Result r = listener.object->ops->notify(listener.object, &notice, 0, 0);
    // Every matching listener is called, and the result is the last non-OK answer. With answers
    // OK, A, OK the broadcast returns A, and it returns kOk when none match.
    if (r != modlet::kOk) last = r;
  }
  return last;
}

std::size_t ModletHost::listenerCount() const {
  return impl_->listeners.size();
}

void ModletHost::dropListeners() {
  std::vector<Impl::Listener> listeners;
  // The list is emptied before any release, so a release that calls back into the host sees no
  // listeners and cannot change the list being walked.
  listeners.swap(impl_->listeners);
  for (const Impl::Listener& listener : listeners) listener.object->ops->release(listener.object);
}

int ModletHost::outstandingReferences() const {
  return impl_->outstanding;
}
int ModletHost::resourceUsesOpen() const {
  return impl_->resourceUses;
}

}  // namespace host
