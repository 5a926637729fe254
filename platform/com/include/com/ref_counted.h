// The reference count of an object that implements interfaces; the object deletes itself through
// its own (virtual) destructor when the last reference goes.
#pragma once

#include <atomic>

#include "com/hresult.h"

namespace com {

class RefCounted {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

 protected:
  virtual ~RefCounted() = default;
  ULONG addReference() { return ++references_; }
  ULONG references() const { return references_; }
  ULONG releaseReference() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace com
