// A QuickTime cast member made from a movie file as the demo host makes it (asset, site, linked
// file), for the sprites of a score.
#pragma once

#include <cstdint>
#include <string>

#include "host/modlet_abi.h"
#include "host/modlet_member_abi.h"
#include "host/modlet_member_host.h"

namespace host {

class ModletHost;
class ModletLibrary;

class ScoreMember {
 public:
  ScoreMember(ModletHost& host, ModletLibrary& library, const std::string& movie);
  ~ScoreMember();
  ScoreMember(const ScoreMember&) = delete;
  ScoreMember& operator=(const ScoreMember&) = delete;

  modlet::Asset* asset() const { return asset_; }
  // The member's movie opened.
  bool valid() const;
  // Why the download of a URL movie failed or broke off; empty when it came whole.
  const std::string& downloadProblem() const { return site_.downloadProblem(); }
  // The movie's natural rectangle.
  modlet::HostRect rect() const;
  double seconds() const;
  modlet::Result setInteger(const char* property, std::int32_t value);
  // A new sprite actor of the member (the caller holds its reference), or null.
  modlet::Actor* newActor(modlet::Result* result = nullptr);

 private:
  std::int32_t integerProperty(const char* property) const;

  ModletHost& host_;
  MemberSite site_;
  modlet::Asset* asset_ = nullptr;
};

}  // namespace host
