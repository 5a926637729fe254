// The host's cast as a scripting host (kind 1) offers it: member values, member references and
// the 16-byte ids members are stored by, turned into one another. The interfaces are obtained
// together for one use and released together.
#pragma once

#include <host/modlet_abi.h>

#include "member/member_media.h"

namespace cinebox {

class CastAccess {
 public:
  // Obtains the scripting host and its members interface through the host's callback.
  explicit CastAccess(modlet::HostCallback* host);
  ~CastAccess();
  CastAccess(const CastAccess&) = delete;
  CastAccess& operator=(const CastAccess&) = delete;

  // The scripting host and its members interface are both there.
  bool hasMembers() const { return scripting_ && members_; }
  modlet::HostMembers* members() const { return members_; }
  // The cast interface of the scripting host's cast object (obtained on first use), or null.
  modlet::HostCast* cast();

  // A script's member value for a stored id.
  modlet::Result valueOfId(const StoredMemberId& id, modlet::HostValue* out);
  // The stored id of the member a script's value names.
  modlet::Result idOfValue(const modlet::HostValue* value, StoredMemberId& out);
  // The member object a stored id names (the caller releases it).
  modlet::Result memberOfId(const StoredMemberId& id, modlet::HostMember** out);

 private:
  modlet::Result reference(const StoredMemberId& id, modlet::HostMemberRef& out);

  modlet::HostScripting* scripting_ = nullptr;
  modlet::HostMembers* members_ = nullptr;
  modlet::HostCast* cast_ = nullptr;
};

}  // namespace cinebox
