// A host allocator for tests: counts live blocks and references, and can refuse from the n-th
// allocation on.
#pragma once

#include <cstdlib>

#include "host/modlet_abi.h"

namespace cinebox {

struct TestAllocator : modlet::HostAllocator {
  int liveBlocks = 0;
  int references = 1;
  int allocationsLeft = -1;  // -1: never refuse

  TestAllocator() : modlet::HostAllocator{&kOps} {}

 private:
  static TestAllocator& self(modlet::HostAllocator* a) { return *static_cast<TestAllocator*>(a); }
  // Defined below the class: its entries use the class's members, complete only there.
  static const modlet::HostAllocatorOps kOps;
};
inline const modlet::HostAllocatorOps TestAllocator::kOps = {
    [](modlet::HostAllocator*, const modlet::Guid*, void** out) {
      *out = nullptr;
      return modlet::kNoSuchInterface;
    },
    [](modlet::HostAllocator* a) { return std::uint32_t(++self(a).references); },
    [](modlet::HostAllocator* a) { return std::uint32_t(--self(a).references); },
    [](modlet::HostAllocator* a, std::size_t size) -> void* {
      TestAllocator& t = self(a);
      if (t.allocationsLeft == 0) return nullptr;
      if (t.allocationsLeft > 0) --t.allocationsLeft;
      ++t.liveBlocks;
      return std::calloc(1, size);
    },
    [](modlet::HostAllocator* a, void* block) {
      if (!block) return;
      --self(a).liveBlocks;
      std::free(block);
    },
};

}  // namespace cinebox
