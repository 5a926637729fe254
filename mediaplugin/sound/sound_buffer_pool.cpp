/*
 * Keeps the buffer records in a singly linked free list threaded through next. Records are taken
 * from the head and returned at the tail, and find maps the host's word back to a record by its
 * address.
 */
#include "sound/sound_buffer_pool.h"

namespace cinebox {

SoundBufferPool::SoundBufferPool(SoundBuffer* records)
    : records_(records), head_(&records[0]), tail_(&records[kPoolSize - 1]) {
  for (int i = 0; i < kPoolSize; ++i) records[i].next = i + 1 < kPoolSize ? &records[i + 1] : nullptr;
}

SoundBuffer* SoundBufferPool::take() {
  // The last free record is never handed out, so tail_ always has a record to link returned
  // buffers after.
  if (head_ == tail_) return nullptr;
  SoundBuffer* buffer = head_;
  head_ = buffer->next;
  buffer->next = nullptr;
  buffer->place = BufferPlace::Host;
  return buffer;
}

void SoundBufferPool::giveBack(SoundBuffer* buffer, bool wholeChain) {
  tail_->next = buffer;
  SoundBuffer* last = buffer;
  for (;;) {
    last->state = kBufferFinished;
    last->place = BufferPlace::Free;
    if (!wholeChain || !last->next) break;
    last = last->next;
  }
  last->next = nullptr;
  tail_ = last;
}

SoundBuffer* SoundBufferPool::find(const void* word) const {
  auto address = reinterpret_cast<std::uintptr_t>(word);
  auto first = reinterpret_cast<std::uintptr_t>(records_);
  if (address < first || address >= first + kPoolSize * sizeof(SoundBuffer)) return nullptr;
  // A word that points inside a record rather than at its start names nothing.
  if ((address - first) % sizeof(SoundBuffer) != 0) return nullptr;
  return &records_[(address - first) / sizeof(SoundBuffer)];
}

int SoundBufferPool::freeCount() const {
  // The count starts at 1 for the tail itself, which the loop stops before; a fresh pool counts
  // 80.
  int n = 1;
  for (const SoundBuffer* b = head_; b != tail_; b = b->next) ++n;
  return n;
}

}  // namespace cinebox
