/*
 * PathRef holds one counted reference to a host path object. It adds a reference when copied,
 * assigned or wrapping an existing path, and drops it when destroyed or reassigned. Paths are made
 * through the host callback's createInstance, either filled from text or wrapped from an existing
 * host path. File probes made the same way answer whether a path exists and what it resolves to.
 */
#include "frame/path_ref.h"

#include "frame/allocation.h"

namespace cinebox {

namespace {

template <typename Face>
Face* createHostObject(modlet::HostCallback* callback, const modlet::Guid& classId, const modlet::Guid& iid,
                       modlet::Result* result = nullptr) {
  void* out = nullptr;
  const modlet::Result r =
      callback ? callback->ops->createInstance(callback, &classId, &iid, &out) : modlet::kNotReady;
  // The result is kOk only when the call succeeded and gave an object. A success with a null out
  // reports kNotReady, as does a null callback.
  if (result) *result = r != modlet::kOk ? r : out ? modlet::kOk : modlet::kNotReady;
  return r == modlet::kOk ? static_cast<Face*>(out) : nullptr;
}

}  // namespace

modlet::HostPath* PathRef::newHostPath() const {
  return createHostObject<modlet::HostPath>(host_, modlet::kClsidHostPath, modlet::kIidHostPath);
}

PathRef PathRef::fromText(modlet::HostCallback* host, const char* text, std::int32_t kind) {
  PathRef ref(host);
  ref.path_ = ref.newHostPath();
  ref.kind_ = kind;
  if (ref.path_ && text) ref.path_->ops->set(ref.path_, text, kind, 0, 0);
  return ref;
}

PathRef PathRef::wrap(modlet::HostCallback* host, modlet::HostPath* path) {
  PathRef ref(host);
  if (path) path->ops->addRef(path);
  // A null path is replaced by a fresh host path, so a wrapped ref holds a path whenever the host
  // can make one.
  ref.path_ = path ? path : ref.newHostPath();
  return ref;
}

PathRef::PathRef(const PathRef& other) : host_(other.host_), path_(other.path_), kind_(other.kind_) {
  if (path_) path_->ops->addRef(path_);
}

PathRef& PathRef::operator=(const PathRef& other) {
  // Adding the new reference before dropping the old one keeps self-assignment from releasing the
  // path it still holds.
  if (other.path_) other.path_->ops->addRef(other.path_);
  if (path_) path_->ops->release(path_);
  host_ = other.host_;
  path_ = other.path_;
  kind_ = other.kind_;
  return *this;
}

PathRef::~PathRef() {
  if (path_) path_->ops->release(path_);
}

char* PathRef::text(modlet::HostAllocator* allocator) const {
  if (!path_) return nullptr;
  std::uint32_t length = 0;
  if (path_->ops->length(path_, &length) != modlet::kOk) return nullptr;
  // One byte more than the length is allocated and passed to copy, leaving room for the
  // terminator. The caller frees the text with the same allocator.
  auto* copy = static_cast<char*>(allocate(allocator, std::size_t(length) + 1));
  if (copy && path_->ops->copy(path_, copy, length + 1) != modlet::kOk) {
    release(allocator, copy);
    return nullptr;
  }
  return copy;
}

bool PathRef::exists() const {
  if (!path_) return false;
  // Remote paths count as existing without any probe.
  if (path_->ops->isRemote(path_)) return true;
  auto* probe =
      createHostObject<modlet::HostFileProbe>(host_, modlet::kClsidHostFileProbe, modlet::kIidHostFileProbe);
  if (!probe) return false;
  probe->ops->attach(probe, path_);
  const bool found = probe->ops->exists(probe) != 0;
  probe->ops->release(probe);
  return found;
}

modlet::Result PathRef::resolve(std::uintptr_t* out) const {
  modlet::Result result = modlet::kOk;
  auto* probe = createHostObject<modlet::HostFileProbe>(host_, modlet::kClsidHostFileProbe,
                                                        modlet::kIidHostFileProbe, &result);
  if (probe && (result = probe->ops->attach(probe, path_)) == modlet::kOk)
    result = probe->ops->resolve(probe, out);
  // Any failure, whether in making the probe, attaching it or resolving, leaves *out 0.
  if (result != modlet::kOk) *out = 0;
  if (probe) probe->ops->release(probe);
  return result;
}

}  // namespace cinebox
