#include "audio/mixer.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/devices.h"
#include "core/clock.h"
#include "core/thread_start.h"
#include "mixer_channel.h"
#include "output_backend.h"

namespace audio {
namespace {

// About 21 ms at 48 kHz: the granularity at which marks follow playback.
constexpr size_t kBlockFrames = 1024;
// How often a mix that follows the clock looks at it while its channels are open.
constexpr auto kClockLook = std::chrono::milliseconds(5);
// The longest Mixer::waitUntilMixed waits for one mix (a mark's callback may be waiting for its caller).
constexpr auto kLongestMixWait = std::chrono::seconds(2);

}  // namespace

// One output device in use: its backend and the thread that mixes the channels into it.
class DeviceMixer {
 public:
  explicit DeviceMixer(const std::string& deviceId) : backend_(openOutputBackend(deviceId)) {
    state_ = std::make_shared<MixerState>(backend_->format(), backend_->followsClock());
    if (auto started = core::startThread("audio mixer", [this] { run(); })) thread_ = std::move(*started);
  }
  // False when its thread could not be started: nothing would play.
  bool mixing() const { return thread_.joinable(); }
  ~DeviceMixer() {
    {
      std::lock_guard lock(state_->mutex);
      state_->stopping = true;
    }
    state_->cv.notify_all();
    if (thread_.joinable()) thread_.join();
    // The channels hold the state: the mixer's hold on them goes, their owners' stays.
    std::vector<std::shared_ptr<ChannelImpl>> channels;
    std::lock_guard lock(state_->mutex);
    channels.swap(state_->channels);
  }
  const std::shared_ptr<MixerState>& state() const { return state_; }

 private:
  void run();
  size_t framesToMix(const std::vector<ChannelImpl*>& live);
  void mixBlock(std::unique_lock<std::mutex>& lock, const std::vector<ChannelImpl*>& live, size_t frames);
  void writeSound(size_t frames, const SoundSpan& sounded);
  void reach(Channel::Mark& mark, int64_t at);

  std::shared_ptr<MixerState> state_;
  std::unique_ptr<OutputBackend> backend_;
  std::thread thread_;
  std::vector<int32_t> mix_;
  std::vector<int16_t> out_;
  // Set once stopping: the timeline's end of what was queued then, written before the thread ends.
  int64_t drainEnd_ = -1;
  // A silence on the clock's timeline is written only when sound follows it: the file starts with
  // the first sound and ends with the last.
  int64_t silenceOwed_ = 0;
  bool wroteSound_ = false;
};

size_t DeviceMixer::framesToMix(const std::vector<ChannelImpl*>& live) {
  MixTimeline& timeline = state_->timeline;
  int64_t frames = 0;
  if (drainEnd_ >= 0) {
    frames = drainEnd_ - timeline.mixed();
  } else if (timeline.followsClock()) {
    frames = timeline.due();
  } else {
    for (ChannelImpl* ch : live) frames = std::max(frames, int64_t(ch->available()));
  }
  return size_t(std::clamp<int64_t>(frames, 0, kBlockFrames));
}

void DeviceMixer::run() {
  MixerState& st = *state_;
  // Channels are let go of only with the mutex unlocked: the last release of a channel runs its
  // destructor, which takes the mutex.
  std::vector<std::shared_ptr<ChannelImpl>> finished;
  std::vector<ChannelImpl*> live;
  std::vector<std::shared_ptr<ChannelImpl>> dry;
  std::unique_lock lock(st.mutex);
  st.mixingThread = std::this_thread::get_id();
  for (;;) {
    const uint64_t changesSeen = st.changes;
    for (auto& ch : st.channels)
      if (ch->finished()) finished.push_back(ch);
    std::erase_if(st.channels, [](const auto& ch) { return ch->finished(); });
    if (st.stopping && drainEnd_ < 0) {
      // A device that plays in real time would keep the process waiting: only the file is written
      // to its end.
      if (!st.timeline.followsClock()) break;
      drainEnd_ = st.timeline.mixed();
      for (auto& ch : st.channels) drainEnd_ = std::max(drainEnd_, ch->queueEnd(st.timeline.mixed()));
    }
    if (st.channels.empty()) st.timeline.hold();
    live.clear();
    for (auto& ch : st.channels)
      if (!ch->paused()) live.push_back(ch.get());
    // Marks the mix has reached are called before it goes on: a callback that queues the next
    // chunk (a double buffer's refill) has it follow the sound ahead sample for sample, also when
    // the sound ahead is shorter than a block or still in the resampler.
    std::vector<Channel::Mark> reached;
    for (ChannelImpl* ch : live) ch->takeLeadingMarks(reached);
    if (!reached.empty()) {
      const int64_t at = st.timeline.mixed();
      lock.unlock();
      live.clear();
      for (auto& m : reached) reach(m, at);
      reached.clear();
      lock.lock();
      continue;
    }
    size_t frames = framesToMix(live);
    for (auto& ch : st.channels)
      if (!ch->paused() && ch->dry(frames)) dry.push_back(ch);
    if (!dry.empty() || !finished.empty()) {
      lock.unlock();
      live.clear();
      finished.clear();
      for (auto& ch : dry) ch->flushTail(frames);
      dry.clear();
      lock.lock();
      continue;
    }
    // A block ends at the first mark of any channel, which is then called before the next block.
    for (ChannelImpl* ch : live)
      if (const int64_t untilMark = ch->queueEnd(st.timeline.mixed(), true) - st.timeline.mixed();
          untilMark > 0)
        frames = std::min(frames, size_t(untilMark));

    if (frames == 0) {
      if (st.stopping) break;
      lock.unlock();
      live.clear();
      if (!st.timeline.followsClock()) backend_->idle();
      lock.lock();
      const auto woken = [&] { return st.stopping || st.changes != changesSeen; };
      if (st.timeline.followsClock() && !st.channels.empty())
        st.cv.wait_for(lock, kClockLook, woken);
      else
        st.cv.wait(lock, woken);
      continue;
    }
    mixBlock(lock, live, frames);
  }
}

// With the lock held on entry and on return; the marks are called and the mix written without it.
void DeviceMixer::mixBlock(std::unique_lock<std::mutex>& lock, const std::vector<ChannelImpl*>& live,
                           size_t frames) {
  MixerState& st = *state_;
  const auto channels = size_t(st.format.channels);
  std::vector<ReachedMark> after;
  SoundSpan sounded;
  mix_.assign(frames * channels, 0);
  const int64_t start = st.timeline.mixed();
  for (ChannelImpl* ch : live) ch->mixInto(mix_, start, frames, after, sounded);
  st.timeline.advance(int64_t(frames));
  st.mixedCv.notify_all();
  lock.unlock();
  out_.resize(mix_.size());
  for (size_t i = 0; i < mix_.size(); ++i) out_[i] = int16_t(std::clamp(mix_[i], -32768, 32767));
  writeSound(frames, sounded);
  for (auto& m : after) reach(m.mark, m.at);
  lock.lock();
}

// Without the lock: the callback may queue sound, which takes it.
void DeviceMixer::reach(Channel::Mark& mark, int64_t at) {
  {
    std::lock_guard lock(state_->mutex);
    state_->markReachedAt = at;
  }
  mark(true);
  std::lock_guard lock(state_->mutex);
  state_->markReachedAt = -1;
}

void DeviceMixer::writeSound(size_t frames, const SoundSpan& sounded) {
  const auto channels = size_t(state_->format.channels);
  if (!state_->timeline.followsClock()) {
    backend_->write(out_);
    return;
  }
  if (sounded.empty()) {
    silenceOwed_ += int64_t(frames);
    return;
  }
  silenceOwed_ += int64_t(sounded.begin);
  if (wroteSound_) {
    const std::vector<int16_t> silence(std::min<size_t>(size_t(silenceOwed_), kBlockFrames) * channels);
    for (int64_t left = silenceOwed_; left > 0; left -= int64_t(kBlockFrames))
      backend_->write({silence.data(), std::min<size_t>(size_t(left), kBlockFrames) * channels});
  }
  backend_->write({out_.data() + sounded.begin * channels, (sounded.end - sounded.begin) * channels});
  silenceOwed_ = int64_t(frames - sounded.end);
  wroteSound_ = true;
}

namespace {
std::mutex& mixersMutex() {
  static std::mutex m;
  return m;
}
using DeviceMixers = std::map<std::string, std::unique_ptr<DeviceMixer>>;
// A forked child has none of its parent's mixing threads: it lets go of the parent's mixers without
// stopping them (never destroyed there) and opens devices of its own. The table's lock is held
// across the fork, so the child finds the table whole.
void leaveMixersToParent();
DeviceMixers& mixers() {
  // The clock outlives the mixers, which read it until they end.
  core::clock();
  static DeviceMixers m;
  static const bool forkHandled = ::pthread_atfork([] { mixersMutex().lock(); },
                                                   [] { mixersMutex().unlock(); }, leaveMixersToParent) == 0;
  (void)forkHandled;
  return m;
}
void leaveMixersToParent() {
  new DeviceMixers(std::move(mixers()));
  mixers().clear();
  mixersMutex().unlock();
}
}  // namespace

Mixer& Mixer::instance() {
  static Mixer mixer;
  return mixer;
}

std::shared_ptr<MixerState> Mixer::deviceMixer(const std::string& deviceId) {
  std::string id = deviceId;
  auto outputs = outputDevices();
  if (std::none_of(outputs.begin(), outputs.end(), [&](const DeviceInfo& d) { return d.id == id; }))
    id = outputs.front().id;
  std::lock_guard lock(mixersMutex());
  auto& slot = mixers()[id];
  if (!slot) {
    auto mixer = std::make_unique<DeviceMixer>(id);
    // Tried again at the next channel: the system may have a thread to give by then.
    if (!mixer->mixing()) {
      mixers().erase(id);
      return nullptr;
    }
    slot = std::move(mixer);
  }
  return slot->state();
}

std::shared_ptr<Channel> Mixer::openChannel(const std::string& deviceId, const WaveFormat& format) {
  auto state = deviceMixer(deviceId);
  if (!state) return nullptr;
  auto channel = std::make_shared<ChannelImpl>(state, format);
  {
    std::lock_guard lock(state->mutex);
    state->channels.push_back(channel);
    ++state->changes;
  }
  state->cv.notify_all();
  // The owner's handle: when it goes, the channel is closed, and the mixer lets go of it once what
  // was already playing has been mixed.
  return std::shared_ptr<Channel>(channel.get(), [channel](Channel*) mutable {
    channel->close();
    channel.reset();
  });
}

void Mixer::waitUntilMixed() {
  std::vector<std::shared_ptr<MixerState>> states;
  {
    std::lock_guard lock(mixersMutex());
    for (auto& [id, mixer] : mixers()) states.push_back(mixer->state());
  }
  for (const auto& st : states) {
    std::unique_lock lock(st->mutex);
    if (!st->timeline.followsClock()) continue;
    const int64_t target = st->timeline.now();
    ++st->changes;  // the mixing thread looks now, not at its next look at the clock
    st->cv.notify_all();
    st->mixedCv.wait_for(lock, kLongestMixWait, [&] {
      return st->stopping || st->channels.empty() || st->timeline.mixed() >= target;
    });
  }
}

void Mixer::shutdown() {
  std::map<std::string, std::unique_ptr<DeviceMixer>> old;
  {
    std::lock_guard lock(mixersMutex());
    old.swap(mixers());
  }
}

}  // namespace audio
