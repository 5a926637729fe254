/*
 * Converts between the host's cast member forms through interfaces obtained from the host
 * callback. The constructor queries the scripting host and its members interface. The cast
 * interface is fetched lazily, through the scripting host's stage, on first need. A stored id
 * becomes a member reference through the cast, then a value or member object; idOfValue runs the
 * opposite way. The destructor releases all three interfaces.
 */
#include "member/cast_access.h"

#include <cstring>

namespace cinebox {

namespace {

// Asked through the object's own slots: a slot is called as the type it was defined with.
template <typename Face, typename From>
Face* queryFace(From* object, const modlet::Guid& iid) {
  void* out = nullptr;
  // A null object, or a failed query, gives null instead of an interface.
  if (!object || object->ops->queryInterface(object, &iid, &out) != modlet::kOk) return nullptr;
  return static_cast<Face*>(out);
}

template <typename Face>
void releaseFace(Face* face) {
  if (face) face->ops->release(face);
}

// The 16 id bytes are copied into the host ABI's own id type.
modlet::StoredMemberId hostId(const StoredMemberId& id) {
  modlet::StoredMemberId out;
  std::memcpy(out.bytes, id.bytes, sizeof out.bytes);
  return out;
}

}  // namespace

CastAccess::CastAccess(modlet::HostCallback* host) {
  scripting_ = queryFace<modlet::HostScripting>(host, modlet::kIidHostScripting);
  members_ = queryFace<modlet::HostMembers>(host, modlet::kIidHostMembers);
}

CastAccess::~CastAccess() {
  releaseFace(cast_);
  releaseFace(members_);
  releaseFace(scripting_);
}

modlet::HostCast* CastAccess::cast() {
  // Once found, the cast is cached. A failed lookup is not cached, so each later call tries again.
  if (cast_ || !scripting_) return cast_;
  modlet::HostStage* castObject = nullptr;
  if (scripting_->ops->stage(scripting_, &castObject) != modlet::kOk || !castObject) return nullptr;
  cast_ = queryFace<modlet::HostCast>(castObject, modlet::kIidHostCast);
  // The stage object is released once its cast interface has been asked for.
  castObject->ops->release(castObject);
  return cast_;
}

modlet::Result CastAccess::reference(const StoredMemberId& id, modlet::HostMemberRef& out) {
  modlet::HostCast* c = cast();
  if (!c) return modlet::kNoSuchInterface;
  const modlet::StoredMemberId stored = hostId(id);
  return c->ops->storedIdToReference(c, &stored, &out);
}

modlet::Result CastAccess::valueOfId(const StoredMemberId& id, modlet::HostValue* out) {
  if (!hasMembers()) return modlet::kNoSuchInterface;
  modlet::HostMemberRef ref{};
  const modlet::Result r = reference(id, ref);
  return r != modlet::kOk ? r : members_->ops->referenceToValue(members_, &ref, out);
}

modlet::Result CastAccess::idOfValue(const modlet::HostValue* value, StoredMemberId& out) {
  if (!hasMembers()) return modlet::kNoSuchInterface;
  modlet::HostMemberRef ref{};
  modlet::Result r = members_->ops->valueToReference(members_, value, &ref);
  if (r != modlet::kOk) return r;
  modlet::HostCast* c = cast();
  if (!c) return modlet::kNoSuchInterface;
  modlet::StoredMemberId stored{};
  r = c->ops->referenceToStoredId(c, &ref, &stored);
  if (r == modlet::kOk) std::memcpy(out.bytes, stored.bytes, sizeof out.bytes);
  return r;
}

modlet::Result CastAccess::memberOfId(const StoredMemberId& id, modlet::HostMember** out) {
  *out = nullptr;
  if (!hasMembers()) return modlet::kNoSuchInterface;
  modlet::HostMemberRef ref{};
  const modlet::Result r = reference(id, ref);
  // cast_ is set here, because reference succeeds only after cast() returned a non-null interface.
  return r != modlet::kOk ? r : cast_->ops->member(cast_, &ref, out);
}

}  // namespace cinebox
