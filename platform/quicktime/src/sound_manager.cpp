#include "quicktime/sound_manager.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "audio/devices.h"
#include "audio/mixer.h"
#include "audio/sample_converter.h"
#include "sound_samples.h"

namespace qt {
namespace {

std::mutex& transcriptMutex() {
  static std::mutex m;
  return m;
}
std::vector<SoundCall>& transcript() {
  static std::vector<SoundCall> calls;
  return calls;
}
std::function<void(const SoundCall&)>& observer() {
  static std::function<void(const SoundCall&)> f;
  return f;
}
void note(const char* what, const SndChannel* chan, const SndCommand& cmd = {}, uint32_t frames = 0) {
  SoundCall call{what, chan, cmd, frames, std::this_thread::get_id()};
  std::function<void(const SoundCall&)> watcher;
  {
    std::lock_guard lock(transcriptMutex());
    transcript().push_back(call);
    watcher = observer();
  }
  if (watcher) watcher(call);
}

std::atomic<int32_t> outputLevel{kUnityVolume};

// The shared part of a channel: marks on the mixing thread keep it alive after the channel's
// record has been disposed, and find out through the epoch that their callback no longer counts.
// Each flush, quiet and dispose starts a new epoch.
struct ChannelCore {
  // Held while a callback routine runs and while flush, quiet or dispose drop what is queued, so a
  // routine never runs once those have returned. Recursive: a routine may quiet its own channel.
  std::recursive_mutex gate;
  // Changed under the gate; read without it when a callback is queued, because the thread that
  // queues may hold a lock that a running routine waits for.
  std::atomic<uint64_t> epoch{0};
  // While paused, callbacks the mix reaches wait here (guarded by gate) and are queued again at
  // resume. Pausing the output itself can wait on a busy mixing thread; holding the callbacks
  // back stops the channel's routine from queueing more sound at once.
  std::atomic<bool> holdCallbacks{false};
  std::vector<SndCommand> heldCallbacks;
  std::atomic<size_t> heldCount{0};  // heldCallbacks.size(), for readers without the gate

  std::mutex mutex;  // guards the members below
  std::shared_ptr<audio::Channel> output;
  int32_t volume = (kUnityVolume << 16) | kUnityVolume;  // right in the high half, left in the low
  // The volume and output level the output plays at (-1: none told yet).
  int32_t playedVolume = -1;
  int32_t playedLevel = -1;
  bool paused = false;
  uint32_t rate = 0;  // 16.16, of the last sound queued

  // The output mixes at the channel's volume times the output level: a new volume is heard at
  // once, a new output level from the next sound queued. With the mutex held.
  void followVolume() {
    const int32_t level = outputLevel.load();
    if (!output || (volume == playedVolume && level == playedLevel)) return;
    playedVolume = volume;
    playedLevel = level;
    const auto side = [&](int32_t v) { return double(v) / kUnityVolume * level / kUnityVolume; };
    output->setVolume(side(volume & 0xFFFF), side((volume >> 16) & 0xFFFF));
  }

  void dropQueued() {
    std::lock_guard gateLock(gate);
    ++epoch;
    heldCallbacks.clear();
    heldCount = 0;
    std::shared_ptr<audio::Channel> out;
    {
      std::lock_guard lock(mutex);
      out = output;
    }
    // The marks dropped here see the new epoch and run no routine.
    if (out) out->clear();
  }

  // The channel a sound of that format plays on: opened at the first sound, reopened for a new
  // format once the old one has played out. Samples still queued in another format are converted.
  std::shared_ptr<audio::Channel> outputFor(const audio::WaveFormat& format, std::vector<uint8_t>& samples) {
    std::lock_guard lock(mutex);
    if (!output || (output->format() != format && output->drained())) {
      output = audio::Mixer::instance().openChannel(audio::defaultOutputDevice().id, format);
      if (!output) return nullptr;  // no mixing thread could be started
      output->setPaused(paused);
      playedLevel = -1;
    } else if (output->format() != format) {
      samples = audio::convertSamples(samples, format, output->format());
    }
    followVolume();
    return output;
  }

  std::shared_ptr<audio::Channel> outputForMark() {
    std::lock_guard lock(mutex);
    if (!output) {
      output = audio::Mixer::instance().openChannel(audio::defaultOutputDevice().id, audio::WaveFormat{});
      if (!output) return nullptr;
      output->setPaused(paused);
      playedLevel = -1;
      followVolume();
    }
    return output;
  }
};

struct ChannelRecord : SndChannel {
  std::shared_ptr<ChannelCore> core = std::make_shared<ChannelCore>();
};

ChannelCore* coreOf(SndChannel* chan) {
  return chan ? static_cast<ChannelRecord*>(chan)->core.get() : nullptr;
}

OSErr queueBuffer(ChannelCore& core, const ExtSoundHeader* header) {
  if (!header) return kParamErr;
  auto format = headerFormat(*header);
  if (!format) return kBadFormat;
  if (header->numFrames > 0 && !header->samplePtr) return kParamErr;
  {
    std::lock_guard lock(core.mutex);
    core.rate = header->sampleRate;
  }
  size_t bytes = size_t(header->numFrames) * format->blockAlign();
  // The volume is the mixer's to apply; the samples are only read in the machine's order.
  std::vector<uint8_t> samples =
      scaleSamples({header->samplePtr, bytes}, *format, kUnityVolume, kUnityVolume);
  auto output = core.outputFor(*format, samples);
  if (!output) return kMemFullErr;
  output->write(samples);
  return kNoErr;
}

// False when the channel has no output to place it on (no mixing thread could be started).
bool queueCallback(SndChannel* chan, const std::shared_ptr<ChannelCore>& core, const SndCommand& cmd) {
  const uint64_t epoch = core->epoch.load();
  // Runs on the mixing thread. The mark holds the core weakly: the mixing thread may destroy a mark
  // while it holds its own lock, and must not release the channel's output from there.
  std::weak_ptr<ChannelCore> weakCore = core;
  const std::shared_ptr<audio::Channel> output = core->outputForMark();
  if (!output) return false;
  output->mark([weakCore, epoch, cmd, chan](bool reached) {
    auto core = weakCore.lock();
    if (!reached || !core) return;
    std::lock_guard gateLock(core->gate);
    if (core->epoch != epoch || !chan->callBack) return;
    if (core->holdCallbacks) {
      core->heldCallbacks.push_back(cmd);
      core->heldCount = core->heldCallbacks.size();
      return;
    }
    SndCommand copy = cmd;
    note("callBack", chan, copy);
    chan->callBack(chan, &copy);
  });
  return true;
}

void setPaused(SndChannel* chan, const std::shared_ptr<ChannelCore>& core, bool paused) {
  if (paused) core->holdCallbacks = true;
  std::shared_ptr<audio::Channel> output;
  {
    std::lock_guard lock(core->mutex);
    core->paused = paused;
    output = core->output;
  }
  if (paused) {
    if (output) output->setPaused(true);
    return;
  }
  {
    // Held callbacks go behind the sound still queued; their routines cut the next chunks in turn.
    std::lock_guard gateLock(core->gate);
    core->holdCallbacks = false;
    for (const SndCommand& held : core->heldCallbacks) queueCallback(chan, core, held);
    core->heldCallbacks.clear();
    core->heldCount = 0;
  }
  if (output) output->setPaused(false);
}

}  // namespace

std::vector<SoundCall> soundTranscript() {
  std::lock_guard lock(transcriptMutex());
  return transcript();
}

void clearSoundTranscript() {
  std::lock_guard lock(transcriptMutex());
  transcript().clear();
}

void setSoundCallObserver(std::function<void(const SoundCall&)> watcher) {
  std::lock_guard lock(transcriptMutex());
  observer() = std::move(watcher);
}

void closeSoundOutput() {
  audio::Mixer::instance().shutdown();
}

OSErr sndNewChannel(SndChannel** chan, int16_t synth, int32_t init, SndCallBackProcPtr userRoutine) {
  if (!chan) return kParamErr;
  if (synth != kSampledSynth) return kBadChannel;
  auto* record = new ChannelRecord;
  record->callBack = userRoutine;
  *chan = record;
  note("sndNewChannel", record, SndCommand{0, synth, init});
  return kNoErr;
}

OSErr sndDisposeChannel(SndChannel* chan, uint8_t quietNow) {
  if (!chan) return kBadChannel;
  note("sndDisposeChannel", chan, SndCommand{0, quietNow, 0});
  auto* record = static_cast<ChannelRecord*>(chan);
  // Afterwards no routine runs and none is left to run: marks still held by the mixing thread are
  // stale and never touch the record.
  record->core->dropQueued();
  delete record;
  return kNoErr;
}

OSErr sndDoCommand(SndChannel* chan, const SndCommand* cmd, uint8_t /*noWait*/) {
  if (!chan) return kBadChannel;
  if (!cmd) return kParamErr;
  ChannelCore& core = *coreOf(chan);
  switch (cmd->cmd) {
    case kBufferCmd: {
      auto* header = reinterpret_cast<const ExtSoundHeader*>(cmd->param2);
      note("sndDoCommand", chan, *cmd, header ? header->numFrames : 0);
      return queueBuffer(core, header);
    }
    case kCallBackCmd:
      note("sndDoCommand", chan, *cmd);
      return queueCallback(chan, static_cast<ChannelRecord*>(chan)->core, *cmd) ? kNoErr : kMemFullErr;
    default:
      note("sndDoCommand", chan, *cmd);
      return kParamErr;
  }
}

OSErr sndDoImmediate(SndChannel* chan, const SndCommand* cmd) {
  if (!chan) return kBadChannel;
  if (!cmd) return kParamErr;
  note("sndDoImmediate", chan, *cmd);
  ChannelCore& core = *coreOf(chan);
  switch (cmd->cmd) {
    case kQuietCmd:
    case kFlushCmd:
      core.dropQueued();
      return kNoErr;
    case kPauseCmd:
    case kResumeCmd:
      setPaused(chan, static_cast<ChannelRecord*>(chan)->core, cmd->cmd == kPauseCmd);
      return kNoErr;
    case kVolumeCmd: {
      std::lock_guard lock(core.mutex);
      core.volume = int32_t(cmd->param2);
      core.followVolume();
      return kNoErr;
    }
    case kGetVolumeCmd: {
      auto* out = reinterpret_cast<int32_t*>(cmd->param2);
      if (!out) return kParamErr;
      std::lock_guard lock(core.mutex);
      *out = core.volume;
      return kNoErr;
    }
    default:
      return kParamErr;
  }
}

OSErr sndChannelStatus(SndChannel* chan, int16_t length, SCStatus* status) {
  if (!chan) return kBadChannel;
  if (!status || length < int16_t(sizeof(SCStatus))) return kParamErr;
  note("sndChannelStatus", chan);
  ChannelCore& core = *coreOf(chan);
  std::lock_guard lock(core.mutex);
  *status = SCStatus{};
  status->sampleRate = int32_t(core.rate);
  status->channelBusy = (core.output && !core.output->drained()) || core.heldCount > 0;
  status->channelPaused = core.paused;
  return kNoErr;
}

OSErr getSoundOutputLevel(int32_t* level) {
  if (!level) return kParamErr;
  *level = outputLevel.load();
  return kNoErr;
}

OSErr setSoundOutputLevel(int32_t level) {
  if (level < 0) return kParamErr;
  outputLevel.store(level);
  return kNoErr;
}

}  // namespace qt
