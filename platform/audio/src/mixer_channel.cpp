/*
 * Queues one channel's sound for a device mixer and plays it out on the mixing thread. Writers
 * convert bytes to the mix's format and append sound items, with mark callbacks between them,
 * stamped with a place on the shared timeline. The mixing thread holds the mixer's mutex while it
 * adds frames from the front of the queue into a block, scales them by per-side gains that change
 * at set timeline places, and collects the marks it passes. Where both locks are taken, the
 * converter's comes before the mixer's. Clearing or closing cuts the queue at the timeline's
 * present, and the dropped marks are called with false after the locks are released.
 */
#include "mixer_channel.h"

#include <cmath>
#include <cstring>

namespace audio {
namespace {

// Gains are 16.16 fixed point, so 65536 is a gain of 1.0.
constexpr int32_t kUnityGain = 1 << 16;

int32_t gainOf(double volume) {
  // The volume is clamped to [0, 256] before scaling: 0.5 gives 32768 and 2.0 gives 131072.
  return int32_t(std::lround(std::clamp(volume, 0.0, 256.0) * kUnityGain));
}

int32_t scaled(int16_t sample, int32_t gain) {
  // Unity gain skips the multiply. Other gains use a 64-bit product shifted back, so sample 1000
  // at gain 32768 gives 500. Gains above 1.0 may leave the int16 range, which the int32 mix can
  // hold.
  return gain == kUnityGain ? sample : int32_t((int64_t(sample) * gain) >> 16);
}

}  // namespace

ChannelImpl::ChannelImpl(std::shared_ptr<MixerState> mixer, const WaveFormat& format)
    : Channel(format),
      mixer_(std::move(mixer)),
      converter_(format, mixer_->format, MonoToStereo::FullLevelBothSides),
      gains_{kUnityGain, kUnityGain} {}

ChannelImpl::~ChannelImpl() {
  // Like clear(), any queued marks are called with false.
  dropQueued(false);
}

// The producer's lock (converter_, then the mixer's mutex) is held until the sound is queued, so
// the resampler's tail, flushed by the mixing thread, cannot overtake it.
void ChannelImpl::write(std::span<const uint8_t> samples) {
  {
    std::lock_guard convertLock(convertMutex_);
    queueSound(converter_.convert(samples), converter_.holdsSamples());
  }
  mixer_->cv.notify_all();
}

void ChannelImpl::mark(Mark callback) {
  {
    std::lock_guard convertLock(convertMutex_);
    std::lock_guard lock(mixer_->mutex);
    // A mark item holds no samples, so it takes no frames on the timeline.
    items_.push_back(Item{{}, 0, std::move(callback), 0});
    ++mixer_->changes;
  }
  mixer_->cv.notify_all();
}

void ChannelImpl::flushTail(size_t frames) {
  std::lock_guard convertLock(convertMutex_);
  {
    std::lock_guard lock(mixer_->mutex);
    // A write since the mixer's check means the channel is no longer dry, and then no silence is
    // pushed in.
    if (!dry(frames)) return;
  }
  auto tail = converter_.pushOutWithSilence();
  std::lock_guard lock(mixer_->mutex);
  tailPending_ = false;
  // The tail goes before the trailing marks, so they still follow the sound.
  if (!tail.empty()) items_.insert(afterLastSound(), soundItem(tail, 0));
  ++mixer_->changes;
}

void ChannelImpl::setPaused(bool paused) {
  {
    std::lock_guard lock(mixer_->mutex);
    paused_ = paused;
    ++mixer_->changes;
  }
  mixer_->cv.notify_all();
}

void ChannelImpl::setVolume(double left, double right) {
  std::lock_guard lock(mixer_->mutex);
  // The mixing thread applies the change when the mix reaches this place, not at once.
  volumeChanges_.push_back({mixer_->placeNow(), {gainOf(left), gainOf(right)}});
}

void ChannelImpl::clear() {
  dropQueued(false);
}

void ChannelImpl::close() {
  dropQueued(true);
}

void ChannelImpl::dropQueued(bool closing) {
  std::vector<Mark> dropped;
  {
    std::lock_guard convertLock(convertMutex_);
    // The end the resampler holds back is part of the sound: it plays if it falls before the cut.
    // (tailPending_ changes only under the converter's lock.)
    auto tail = tailPending_ ? converter_.pushOutWithSilence() : std::vector<uint8_t>{};
    converter_.reset();
    std::lock_guard lock(mixer_->mutex);
    if (!tail.empty()) items_.insert(afterLastSound(), soundItem(tail, 0));
    dropped = cutAt(mixer_->timeline.now());
    tailPending_ = false;
    // Once closed, the channel stays closed; a later clear does not reopen it.
    closed_ = closed_ || closing;
    ++mixer_->changes;
  }
  mixer_->cv.notify_all();
  // The callbacks run with no lock held, so they may call back into the channel.
  for (Mark& mark : dropped) mark(false);
}

std::deque<ChannelImpl::Item>::iterator ChannelImpl::afterLastSound() {
  // base() of the last sound item's reverse iterator points just past it. With no sound queued it
  // is begin().
  return std::find_if(items_.rbegin(), items_.rend(), [](const Item& i) { return !i.mark; }).base();
}

bool ChannelImpl::drained() const {
  std::lock_guard lock(mixer_->mutex);
  return items_.empty() && !tailPending_;
}

std::vector<Channel::Mark> ChannelImpl::cutAt(int64_t at) {
  std::vector<Mark> dropped;
  std::deque<Item> kept;
  // Each sound item starts at max(cursor, notBefore). For example, with the mix at 1000, at = 1200
  // and a 300-frame item, begin is 1000 and 200 frames are kept.
  int64_t cursor = mixer_->timeline.mixed();
  bool cutting = paused_;
  for (Item& item : items_) {
    if (item.mark) {
      dropped.push_back(std::move(item.mark));
      continue;
    }
    if (cutting) continue;
    const int64_t begin = std::max(cursor, item.notBefore);
    const auto frames = int64_t(framesLeft(item));
    if (begin >= at) {
      cutting = true;
      continue;
    }
    if (begin + frames > at) {
      item.samples.resize(item.offset + size_t(at - begin) * size_t(mixer_->format.channels));
      cutting = true;
    }
    cursor = begin + frames;
    kept.push_back(std::move(item));
  }
  items_.swap(kept);
  return dropped;
}

bool ChannelImpl::dry(size_t frames) const {
  if (!tailPending_) return false;
  // Where a mark is queued, the mix stops at it and calls it first: its callback may queue what
  // follows the sound, which then pushes the tail out sample for sample.
  const auto marks =
      size_t(std::count_if(items_.begin(), items_.end(), [](const Item& i) { return bool(i.mark); }));
  // This also holds for an empty queue while the tail is pending.
  if (marks == items_.size()) return true;
  return marks == 0 && mixer_->timeline.followsClock() && available() < frames;
}

size_t ChannelImpl::framesLeft(const Item& item) const {
  return (item.samples.size() - item.offset) / size_t(mixer_->format.channels);
}

size_t ChannelImpl::available() const {
  size_t n = 0;
  for (const Item& item : items_) n += framesLeft(item);
  return n;
}

int64_t ChannelImpl::queueEnd(int64_t from, bool toFirstMark) const {
  // A paused channel does not advance: its sound ends where it starts and no mark is reached.
  if (paused_) return toFirstMark ? -1 : from;
  int64_t cursor = from;
  for (const Item& item : items_) {
    if (item.mark && toFirstMark) return cursor;
    if (!item.mark) cursor = std::max(cursor, item.notBefore) + int64_t(framesLeft(item));
  }
  return toFirstMark ? -1 : cursor;
}

void ChannelImpl::takeLeadingMarks(std::vector<Mark>& due) {
  while (!items_.empty() && items_.front().mark && !dry()) {
    due.push_back(std::move(items_.front().mark));
    items_.pop_front();
  }
}

void ChannelImpl::applyVolumeChanges(int64_t upTo) {
  while (!volumeChanges_.empty() && volumeChanges_.front().at <= upTo) {
    const VolumeChange& change = volumeChanges_.front();
    if (mixer_->format.channels == 2) {
      gains_[0] = change.gains[0], gains_[1] = change.gains[1];
    } else {
      // A mono mix takes the mean of both sides: left 65536 with right 0 gives 32768.
      gains_[0] = gains_[1] = (change.gains[0] + change.gains[1]) / 2;
    }
    volumeChanges_.pop_front();
  }
}

void ChannelImpl::mixInto(std::vector<int32_t>& mix, int64_t start, size_t frames,
                          std::vector<ReachedMark>& due, SoundSpan& sounded) {
  const auto channels = size_t(mixer_->format.channels);
  size_t done = 0;  // frames
  while (done < frames && !items_.empty()) {
    Item& item = items_.front();
    if (item.mark) {
      if (dry()) break;  // the mark waits for the resampler's tail
      due.push_back({std::move(item.mark), start + int64_t(done)});
      items_.pop_front();
      continue;
    }
    if (item.notBefore > start + int64_t(done)) {  // written after a silence: it starts at its time
      // The gap is left as silence. An item due after this block ends the loop.
      done = std::min(frames, size_t(item.notBefore - start));
      continue;
    }
    const size_t n = std::min(frames - done, framesLeft(item));
    for (size_t f = 0; f < n; ++f) {
      // Changes are applied frame by frame, so each takes effect on the exact frame.
      applyVolumeChanges(start + int64_t(done + f));
      for (size_t c = 0; c < channels; ++c)
        mix[(done + f) * channels + c] += scaled(item.samples[item.offset + f * channels + c], gains_[c]);
    }
    sounded.add(done, done + n);
    done += n;
    item.offset += n * channels;
    if (item.offset == item.samples.size()) items_.pop_front();
  }
  // Changes due up to the block's end are applied even when the queue ran out early.
  applyVolumeChanges(start + int64_t(frames));
}

void ChannelImpl::queueSound(std::vector<uint8_t> mixBytes, bool tailPending) {
  std::lock_guard lock(mixer_->mutex);
  tailPending_ = tailPending;
  // An empty conversion queues nothing but still records whether the resampler holds a tail.
  if (!mixBytes.empty()) items_.push_back(soundItem(mixBytes, mixer_->placeNow()));
  ++mixer_->changes;
}

ChannelImpl::Item ChannelImpl::soundItem(const std::vector<uint8_t>& mixBytes, int64_t notBefore) {
  Item item;
  // Each sample is two bytes; an odd last byte is left out.
  item.samples.resize(mixBytes.size() / 2);
  std::memcpy(item.samples.data(), mixBytes.data(), item.samples.size() * 2);
  item.notBefore = notBefore;
  return item;
}

}  // namespace audio
