#include "host/global_memory.h"

#include <cstdlib>
#include <cstring>

namespace host {
namespace {

// A block is one allocation: this header, then the bytes. The handle is the header's address, so
// any library of the process can use a handle another made.
struct BlockHeader {
  std::size_t size;
  unsigned locks;
  unsigned magic;
};
constexpr unsigned kMagic = 0x474D454D;  // "GMEM"

BlockHeader* header(HGLOBAL block) {
  auto* h = reinterpret_cast<BlockHeader*>(block);
  return h && h->magic == kMagic ? h : nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes) {
  void* memory = std::malloc(sizeof(BlockHeader) + bytes);
  if (!memory) return 0;
  auto* h = static_cast<BlockHeader*>(memory);
  *h = {bytes, 0, kMagic};
  if (flags & kGmemZeroInit) std::memset(h + 1, 0, bytes);
  return reinterpret_cast<HGLOBAL>(h);
}

void* GlobalLock(HGLOBAL block) {
  BlockHeader* h = header(block);
  if (!h) return nullptr;
  ++h->locks;
  return h + 1;
}

bool GlobalUnlock(HGLOBAL block) {
  BlockHeader* h = header(block);
  if (!h || h->locks == 0) return false;
  return --h->locks > 0;
}

std::size_t GlobalSize(HGLOBAL block) {
  BlockHeader* h = header(block);
  return h ? h->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  BlockHeader* h = header(block);
  if (!h) return block;
  h->magic = 0;
  std::free(h);
  return 0;
}

}  // namespace host
