// A channel of the mixer and what the channels of one device share with its mixing thread.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/mixer.h"
#include "audio/sample_converter.h"
#include "mix_timeline.h"

namespace audio {

class ChannelImpl;

// It owns no thread, so whichever thread lets go of it last may destroy it.
struct MixerState {
  MixerState(const WaveFormat& mixFormat, bool followsClock)
      : format(mixFormat), timeline(mixFormat.sampleRate, followsClock) {}
  std::mutex mutex;  // guards every channel's queue and the timeline too
  std::condition_variable cv;
  std::condition_variable mixedCv;  // told when the timeline moves on (Mixer::waitUntilMixed)
  // The mixer holds a channel until its owner has let go of it and what was due of it has played.
  std::vector<std::shared_ptr<ChannelImpl>> channels;
  // Counts every change that can give the mixer work (sound or a mark queued, a pause lifted), so
  // it can tell whether to sleep without taking hold of a channel.
  uint64_t changes = 0;
  bool stopping = false;
  WaveFormat format;
  MixTimeline timeline;
  std::thread::id mixingThread;  // set when it starts
  // While the mixing thread runs a mark's callback: where the mix reached the mark (else -1).
  int64_t markReachedAt = -1;

  // Where what a channel is told now takes effect on the timeline. Sound queued by a mark's callback
  // (the next chunk of a sound card's double buffer) counts from where the mark was reached, not
  // from when the mixing thread came to run it: on a busy machine it still follows the sound ahead
  // of it without a gap, as on a device with a buffer. With the mutex held.
  int64_t placeNow() {
    if (markReachedAt >= 0 && std::this_thread::get_id() == mixingThread) return markReachedAt;
    return timeline.now();
  }
};

// A mark the mix passed, and where on the timeline.
struct ReachedMark {
  Channel::Mark mark;
  int64_t at;
};

// Frames [begin, end) of a block that held sound of some channel.
struct SoundSpan {
  size_t begin = SIZE_MAX;
  size_t end = 0;
  bool empty() const { return begin >= end; }
  void add(size_t from, size_t to) {
    begin = std::min(begin, from);
    end = std::max(end, to);
  }
};

class ChannelImpl : public Channel {
 public:
  ChannelImpl(std::shared_ptr<MixerState> mixer, const WaveFormat& format);
  ~ChannelImpl() override;

  void write(std::span<const uint8_t> samples) override;
  void mark(Mark callback) override;
  void setPaused(bool paused) override;
  void setVolume(double left, double right) override;
  void clear() override;
  bool drained() const override;
  // The owner has let go: cleared as by clear(), and the mixer lets go once the rest has played.
  void close();

  // On the mixing thread, no lock held, for a channel it found running dry within the next
  // `frames`: the resampler hands out the last few milliseconds it held back to look ahead, pushed
  // out by silence so that its stream goes on unbroken, before the marks that follow them.
  void flushTail(size_t frames);

  // The members below are used by the mixing thread with the mixer's mutex held.
  bool paused() const { return paused_; }
  bool finished() const { return closed_ && items_.empty(); }
  // The resampler holds the end of the sound, and only marks wait behind it, or (on the clock's
  // timeline, where the mix does not wait for more) less sound than the next `frames` and no mark.
  bool dry(size_t frames = 0) const;
  // Frames of sound queued.
  size_t available() const;
  // Where the sound queued now ends on the timeline when it plays on from `from`; with
  // `toFirstMark`, where the first mark is (-1 when none is queued).
  int64_t queueEnd(int64_t from, bool toFirstMark = false) const;
  void takeLeadingMarks(std::vector<Mark>& due);
  // Adds `frames` frames of the timeline from `start` on into mix; marks passed on the way go to
  // due; the frames that held sound are added to `sounded`.
  void mixInto(std::vector<int32_t>& mix, int64_t start, size_t frames, std::vector<ReachedMark>& due,
               SoundSpan& sounded);

 private:
  struct Item {
    std::vector<int16_t> samples;  // whole frames in the mix's format, channels interleaved
    size_t offset = 0;             // in samples
    Mark mark;                     // set for a mark, empty for sound
    int64_t notBefore = 0;         // the timeline's now when it was written
  };
  struct VolumeChange {
    int64_t at;  // on the timeline
    int32_t gains[2];
  };

  // With the converter's lock held.
  void queueSound(std::vector<uint8_t> mixBytes, bool tailPending);
  static Item soundItem(const std::vector<uint8_t>& mixBytes, int64_t notBefore);
  size_t framesLeft(const Item& item) const;
  // Where sound goes that comes before the marks at the end of the queue.
  std::deque<Item>::iterator afterLastSound();
  // With the mixer's lock: keeps the sound the timeline says is playing before `at` (nothing when
  // paused), drops the rest and hands back the marks, which are all dropped.
  std::vector<Mark> cutAt(int64_t at);
  void dropQueued(bool closing);
  void applyVolumeChanges(int64_t upTo);

  std::shared_ptr<MixerState> mixer_;
  std::mutex convertMutex_;
  SampleConverter converter_;
  std::deque<Item> items_;
  std::deque<VolumeChange> volumeChanges_;
  int32_t gains_[2];  // per side of the mix, 16.16
  bool paused_ = false;
  bool tailPending_ = false;  // the resampler holds sound of the last write
  bool closed_ = false;
};

}  // namespace audio
