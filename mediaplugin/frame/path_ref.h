// A reference to one host path object, made through the host's callback, which it keeps for the
// file probes it asks.
#pragma once

#include <cstdint>

#include <host/modlet_abi.h>

namespace cinebox {

class PathRef {
 public:
  // A new host path set from the text.
  static PathRef fromText(modlet::HostCallback* host, const char* text, std::int32_t kind = -1);
  // One more reference to the path, or a new empty host path for null.
  static PathRef wrap(modlet::HostCallback* host, modlet::HostPath* path);

  PathRef(const PathRef& other);
  PathRef& operator=(const PathRef& other);
  ~PathRef();

  modlet::HostPath* path() const { return path_; }
  std::int32_t kind() const { return kind_; }
  // A copy of the path's text from the allocator (free it with release()), or null.
  char* text(modlet::HostAllocator* allocator) const;
  // True for remote paths without asking the file system.
  bool exists() const;
  // What a file probe says of the path; 0 in *out when a step fails, whose code is returned.
  modlet::Result resolve(std::uintptr_t* out) const;

 private:
  explicit PathRef(modlet::HostCallback* host) : host_(host) {}
  modlet::HostPath* newHostPath() const;

  modlet::HostCallback* host_;
  modlet::HostPath* path_ = nullptr;
  std::int32_t kind_ = -1;
};

}  // namespace cinebox
