// The mixer's fixed pool of buffer records: a free list in pool order from which buffers are taken
// for the host and to which played, stopped or disposed buffers return. The pool is never emptied
// (taking stops when head meets tail), so at most kPoolSize - 1 buffers are out at once.
// Not thread-safe: the mixer calls it under its own lock.
#pragma once

#include <cstdint>

#include "quicktime/sound_manager.h"

namespace cinebox {

// Where a buffer record is: the host holds it, a channel queue (or a play slot) holds it, or the
// free list does. The host's word for a record is only trusted while the host holds it, so a buffer
// handed back twice, or played twice, is refused rather than linked twice.
enum class BufferPlace : std::uint8_t { Free, Host, Queued };

inline constexpr std::int16_t kBufferQueued = 0;
inline constexpr std::int16_t kBufferPlaying = 1;
inline constexpr std::int16_t kBufferFinished = 2;

struct SoundBuffer {
  std::int16_t state = kBufferFinished;
  qt::ExtSoundHeader header;
  std::int32_t loop = 0;
  std::int32_t bytesPerFrame = 0;
  SoundBuffer* next = nullptr;
  BufferPlace place = BufferPlace::Free;
};

class SoundBufferPool {
 public:
  static constexpr int kPoolSize = 80;

  // Chains the records of an array of kPoolSize, all free.
  explicit SoundBufferPool(SoundBuffer* records);

  // A record for the host, or null when only the last free record is left.
  SoundBuffer* take();
  // Returns a buffer, or with wholeChain the buffer and every record linked after it, marked
  // finished and free.
  void giveBack(SoundBuffer* buffer, bool wholeChain);
  // The record the host's word names, or null when it names none of this pool.
  SoundBuffer* find(const void* word) const;
  int freeCount() const;

 private:
  SoundBuffer* records_;
  SoundBuffer* head_;
  SoundBuffer* tail_;
};

}  // namespace cinebox
