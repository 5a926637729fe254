#include "audio/mixer.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/devices.h"
#include "audio/sample_converter.h"
#include "output_backend.h"

namespace audio {
namespace {

// About 21 ms at 48 kHz: the granularity at which marks follow playback.
constexpr size_t kBlockFrames = 1024;

struct Item {
  std::vector<int16_t> samples;  // whole frames in the mix's format, channels interleaved
  size_t offset = 0;             // in samples
  Channel::Mark mark;            // set for a mark, empty for sound
};

}  // namespace

class ChannelImpl;

// What the channels of one device share with its mixing thread. It owns no thread, so whichever
// thread lets go of it last may destroy it.
struct MixerState {
  std::mutex mutex;  // guards every channel's queue too
  std::condition_variable cv;
  std::vector<std::weak_ptr<ChannelImpl>> channels;
  // Counts every change that can give the mixer work (sound or a mark queued, a pause lifted), so
  // it can tell whether to sleep without taking hold of a channel.
  uint64_t changes = 0;
  bool stopping = false;
  WaveFormat format = kMixFormat;
};

// One output device in use: its backend and the thread that mixes the channels into it.
class DeviceMixer {
 public:
  explicit DeviceMixer(const std::string& deviceId)
      : state_(std::make_shared<MixerState>()), backend_(openOutputBackend(deviceId)) {
    state_->format = backend_->format();
    thread_ = std::thread([this] { run(); });
  }
  ~DeviceMixer() {
    {
      std::lock_guard lock(state_->mutex);
      state_->stopping = true;
    }
    state_->cv.notify_all();
    thread_.join();
  }
  const std::shared_ptr<MixerState>& state() const { return state_; }

 private:
  void run();
  void flushDryChannels(std::vector<std::shared_ptr<ChannelImpl>>& dry);

  std::shared_ptr<MixerState> state_;
  std::unique_ptr<OutputBackend> backend_;
  std::thread thread_;
};

class ChannelImpl : public Channel {
 public:
  ChannelImpl(std::shared_ptr<MixerState> mixer, const WaveFormat& format)
      : Channel(format),
        mixer_(std::move(mixer)),
        converter_(format, mixer_->format, MonoToStereo::FullLevelBothSides) {}
  ~ChannelImpl() override { clear(); }

  // The producer's lock (converter_, then the mixer's mutex) is held until the sound is queued, so
  // the resampler's tail, flushed by the mixing thread, cannot overtake it.
  void write(std::span<const uint8_t> samples) override {
    {
      std::lock_guard convertLock(convertMutex_);
      queueSound(converter_.convert(samples), converter_.holdsSamples());
    }
    mixer_->cv.notify_all();
  }

  void mark(Mark callback) override {
    {
      std::lock_guard convertLock(convertMutex_);
      std::lock_guard lock(mixer_->mutex);
      items_.push_back(Item{{}, 0, std::move(callback)});
      ++mixer_->changes;
    }
    mixer_->cv.notify_all();
  }

  // Called by the mixing thread, no lock held, for a channel it found dry: a stream that stopped
  // (or ran out) gets the last few milliseconds the resampler held back to look ahead, before the
  // marks that follow them.
  void flushTail() {
    std::lock_guard convertLock(convertMutex_);
    {
      std::lock_guard lock(mixer_->mutex);
      if (!dry()) return;
    }
    auto tail = converter_.flush();
    converter_.reset();
    std::lock_guard lock(mixer_->mutex);
    tailPending_ = false;
    if (!tail.empty()) items_.push_front(soundItem(tail));
    ++mixer_->changes;
  }

  void setPaused(bool paused) override {
    {
      std::lock_guard lock(mixer_->mutex);
      paused_ = paused;
      ++mixer_->changes;
    }
    mixer_->cv.notify_all();
  }

  void clear() override {
    std::deque<Item> dropped;
    {
      std::lock_guard convertLock(convertMutex_);
      converter_.reset();
      std::lock_guard lock(mixer_->mutex);
      dropped.swap(items_);
      tailPending_ = false;
    }
    for (Item& item : dropped)
      if (item.mark) item.mark(false);
  }

  bool drained() const override {
    std::lock_guard lock(mixer_->mutex);
    return items_.empty() && !tailPending_;
  }

  // The members below are used by the mixing thread with the mixer's mutex held.
  bool paused() const { return paused_; }
  bool hasItems() const { return !items_.empty(); }
  // The resampler holds the end of the sound and only marks wait behind it.
  bool dry() const {
    return tailPending_ &&
           std::all_of(items_.begin(), items_.end(), [](const Item& i) { return bool(i.mark); });
  }
  size_t available() const {
    size_t n = 0;
    for (const Item& item : items_) n += item.samples.size() - item.offset;
    return n / size_t(mixer_->format.channels);
  }
  void takeLeadingMarks(std::vector<Mark>& due) {
    while (!items_.empty() && items_.front().mark && !dry()) {
      due.push_back(std::move(items_.front().mark));
      items_.pop_front();
    }
  }
  // Adds up to frames frames into mix; marks passed on the way go to due.
  void mixInto(std::vector<int32_t>& mix, size_t frames, std::vector<Mark>& due) {
    const size_t wanted = frames * size_t(mixer_->format.channels);
    size_t done = 0;
    while (done < wanted && !items_.empty()) {
      Item& item = items_.front();
      if (item.mark) {
        if (dry()) break;  // the mark waits for the resampler's tail
        due.push_back(std::move(item.mark));
        items_.pop_front();
        continue;
      }
      size_t n = std::min(wanted - done, item.samples.size() - item.offset);
      for (size_t i = 0; i < n; ++i) mix[done + i] += item.samples[item.offset + i];
      done += n;
      item.offset += n;
      if (item.offset == item.samples.size()) items_.pop_front();
    }
  }

 private:
  // With the converter's lock held.
  void queueSound(std::vector<uint8_t> mixBytes, bool tailPending) {
    std::lock_guard lock(mixer_->mutex);
    tailPending_ = tailPending;
    if (!mixBytes.empty()) items_.push_back(soundItem(mixBytes));
    ++mixer_->changes;
  }
  static Item soundItem(const std::vector<uint8_t>& mixBytes) {
    Item item;
    item.samples.resize(mixBytes.size() / 2);
    std::memcpy(item.samples.data(), mixBytes.data(), item.samples.size() * 2);
    return item;
  }

  std::shared_ptr<MixerState> mixer_;
  std::mutex convertMutex_;
  SampleConverter converter_;
  std::deque<Item> items_;
  bool paused_ = false;
  bool tailPending_ = false;  // the resampler holds sound of the last write
};

void DeviceMixer::flushDryChannels(std::vector<std::shared_ptr<ChannelImpl>>& dry) {
  for (auto& ch : dry) ch->flushTail();
  dry.clear();
}

void DeviceMixer::run() {
  MixerState& st = *state_;
  std::vector<int32_t> mix;
  std::vector<int16_t> out;
  // Channels are let go of only with the mutex unlocked: the last release of a channel runs its
  // destructor, which takes the mutex.
  std::vector<std::shared_ptr<ChannelImpl>> held;
  std::vector<ChannelImpl*> live;
  std::vector<std::shared_ptr<ChannelImpl>> dry;
  const size_t channels = size_t(st.format.channels);
  std::unique_lock lock(st.mutex);
  while (!st.stopping) {
    const uint64_t changesSeen = st.changes;
    std::erase_if(st.channels, [](const auto& weak) { return weak.expired(); });
    for (auto& weak : st.channels)
      if (auto ch = weak.lock()) held.push_back(std::move(ch));
    live.clear();
    for (auto& ch : held) {
      if (ch->paused()) continue;
      live.push_back(ch.get());
      if (ch->dry()) dry.push_back(ch);
    }
    if (!dry.empty()) {
      lock.unlock();
      live.clear();
      held.clear();
      flushDryChannels(dry);
      lock.lock();
      continue;
    }

    std::vector<Channel::Mark> before, after;
    size_t frames = 0;
    for (ChannelImpl* ch : live) {
      ch->takeLeadingMarks(before);
      frames = std::max(frames, ch->available());
    }
    frames = std::min(frames, kBlockFrames);
    if (frames == 0 && before.empty()) {
      lock.unlock();
      live.clear();
      held.clear();
      backend_->idle();
      lock.lock();
      st.cv.wait(lock, [&] { return st.stopping || st.changes != changesSeen; });
      continue;
    }
    mix.assign(frames * channels, 0);
    for (ChannelImpl* ch : live) ch->mixInto(mix, frames, after);
    lock.unlock();
    live.clear();
    held.clear();
    for (auto& m : before) m(true);
    if (frames > 0) {
      out.resize(mix.size());
      for (size_t i = 0; i < mix.size(); ++i) out[i] = int16_t(std::clamp(mix[i], -32768, 32767));
      backend_->write(out);
    }
    for (auto& m : after) m(true);
    lock.lock();
  }
}

namespace {
std::mutex& mixersMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, std::unique_ptr<DeviceMixer>>& mixers() {
  static std::map<std::string, std::unique_ptr<DeviceMixer>> m;
  return m;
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
  if (!slot) slot = std::make_unique<DeviceMixer>(id);
  return slot->state();
}

std::shared_ptr<Channel> Mixer::openChannel(const std::string& deviceId, const WaveFormat& format) {
  auto state = deviceMixer(deviceId);
  auto channel = std::make_shared<ChannelImpl>(state, format);
  {
    std::lock_guard lock(state->mutex);
    state->channels.push_back(channel);
  }
  return channel;
}

void Mixer::shutdown() {
  std::map<std::string, std::unique_ptr<DeviceMixer>> old;
  {
    std::lock_guard lock(mixersMutex());
    old.swap(mixers());
  }
}

}  // namespace audio
