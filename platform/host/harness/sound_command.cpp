#include "sound_command.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/wav_file.h"
#include "quicktime/sound_manager.h"

namespace host {
namespace {

using namespace std::chrono_literals;

struct SoundOptions {
  std::string wav;
  int channel = 0;
  int loops = 1;
  bool chunkLog = false;
};

std::optional<SoundOptions> parseOptions(const std::vector<std::string>& args) {
  SoundOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    char* end = nullptr;
    if ((a == "--channel" || a == "--loop") && i + 1 < args.size()) {
      long value = std::strtol(args[++i].c_str(), &end, 10);
      if (*end != '\0') return std::nullopt;
      (a == "--channel" ? options.channel : options.loops) = int(value);
    } else if (a == "--chunk-log") {
      options.chunkLog = true;
    } else if (options.wav.empty() && a.rfind("--", 0) != 0) {
      options.wav = a;
    } else {
      return std::nullopt;
    }
  }
  if (options.wav.empty() || options.loops < 1) return std::nullopt;
  return options;
}

// One host buffer: the engine's word for it and the state last printed.
struct HostBuffer {
  void* word = nullptr;
  int state = -1;
};

class SoundSession {
 public:
  SoundSession(modlet::SoundEngine* engine, const SoundOptions& options, std::FILE* out)
      : engine_(engine), ops_(*engine->ops), options_(options), out_(out) {}

  // Hands in the samples and plays them; false when the engine refuses.
  bool start(const audio::WavData& wav) {
    const modlet::SoundHostFormat format{0,
                                         0,
                                         std::int16_t(wav.format.channels),
                                         0,
                                         wav.format.sampleRate,
                                         std::int16_t(wav.format.bitsPerSample),
                                         0,
                                         0};
    if (report("open channel", ops_.openChannel(engine_, options_.channel, &format))) return false;
    const size_t frameBytes = size_t(wav.format.blockAlign());
    frames_ = wav.samples.size() / frameBytes;
    // A looping sound is one buffer; otherwise a buffer per second queues behind the first.
    const size_t piece = looping() ? wav.samples.size() : size_t(wav.format.sampleRate) * frameBytes;
    for (size_t at = 0; at < wav.samples.size(); at += piece) {
      HostBuffer buffer;
      const auto length = std::uint32_t(std::min(piece, wav.samples.size() - at));
      if (report("make buffer",
                 ops_.makeBuffer(engine_, options_.channel, &wav.samples[at], length, &buffer.word)))
        return false;
      buffers_.push_back(buffer);
    }
    if (looping()) endLoopOnTime();
    const modlet::SoundPlayOptions play{0, std::uint8_t(looping() ? 1 : 0)};
    for (HostBuffer& buffer : buffers_)
      if (report("play", ops_.play(engine_, options_.channel, buffer.word, &play))) return false;
    return true;
  }

  // Prints state changes until every buffer has finished.
  void watch() {
    while (printStates() > 0) std::this_thread::sleep_for(2ms);
    std::fprintf(out_, "frames played %u\n", framesPlayed());
  }

  void printChunks() {
    std::uint32_t frames = 0;
    for (const auto& call : qt::soundTranscript()) {
      if (call.what != "sndDoCommand") continue;
      if (call.command.cmd == qt::kBufferCmd) frames = call.frames;
      if (call.command.cmd == qt::kCallBackCmd)
        std::fprintf(out_, "chunk %u frames, slot %d\n", frames, call.command.param1);
    }
  }

  void finish() {
    qt::setSoundCallObserver({});
    for (HostBuffer& buffer : buffers_) ops_.disposeBuffer(engine_, &buffer.word);
    ops_.closeChannel(engine_, options_.channel);
  }

 private:
  bool looping() const { return options_.loops > 1; }

  // Ends the loop as soon as the chunk that completes pass K-1 has been handed to the Sound
  // Manager, before the next chunk is cut. Watching the Sound Manager's calls keeps this exact even
  // when the output takes sound faster than real time (the file sink), where a host polling the
  // engine comes too late. The first two chunks are cut together, so a sound shorter than two
  // chunks may play one pass more.
  void endLoopOnTime() {
    const std::uint64_t frames = std::uint64_t(options_.loops - 1) * frames_;
    qt::setSoundCallObserver([this, frames](const qt::SoundCall& call) {
      if (call.what != "sndDoCommand" || call.command.cmd != qt::kBufferCmd) return;
      if (handedOver_.fetch_add(call.frames) + call.frames >= frames && !loopEnded_.exchange(true))
        ops_.endLooping(engine_, options_.channel);
    });
  }

  bool report(const char* what, modlet::Result result) {
    if (result == modlet::kOk) return false;
    std::fprintf(out_, "%s: result %d\n", what, result);
    return true;
  }

  std::uint32_t framesPlayed() {
    std::uint32_t frames = 0;
    ops_.channelInfo(engine_, options_.channel, modlet::kChannelInfoFramesPlayed, &frames);
    return frames;
  }

  // The first buffer not finished is playing, those behind it are queued. Returns how many are
  // not finished.
  int printStates() {
    int unfinished = 0;
    for (size_t i = 0; i < buffers_.size(); ++i) {
      std::int32_t status = 0;
      ops_.bufferStatus(engine_, buffers_[i].word, 0, &status);
      const int state = status == 0 ? 2 : unfinished++ == 0 ? 1 : 0;
      if (state != buffers_[i].state) {
        std::fprintf(out_, "buffer %zu state %d\n", i, state);
        buffers_[i].state = state;
      }
    }
    return unfinished;
  }

  modlet::SoundEngine* engine_;
  const modlet::SoundEngineOps& ops_;
  const SoundOptions& options_;
  std::FILE* out_;
  std::vector<HostBuffer> buffers_;
  size_t frames_ = 0;
  std::atomic<std::uint64_t> handedOver_{0};  // frames of the chunks queued so far
  std::atomic<bool> loopEnded_{false};
};

// What a WAV file holds that the engine does not play ("24-bit extensible"), read from its fmt
// chunk; empty when that cannot be told.
std::string unsupportedFormat(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> head(4096);
  in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
  head.resize(size_t(in.gcount()));
  auto le = [&](size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | head[at + size_t(i)];
    return value;
  };
  if (head.size() < 12 || std::memcmp(head.data(), "RIFF", 4) != 0 ||
      std::memcmp(head.data() + 8, "WAVE", 4) != 0)
    return {};
  for (size_t at = 12; at + 8 <= head.size();) {
    const uint32_t size = le(at + 4, 4);
    if (std::memcmp(head.data() + at, "fmt ", 4) == 0 && size >= 16 && at + 24 <= head.size()) {
      const uint32_t tag = le(at + 8, 2), bits = le(at + 22, 2);
      const std::string kind = tag == 1        ? "PCM"
                               : tag == 3      ? "floating-point"
                               : tag == 0xFFFE ? "extensible"
                                               : "format " + std::to_string(tag);
      return std::to_string(bits) + "-bit " + kind;
    }
    if (size > head.size()) break;
    at += 8 + size + (size & 1);
  }
  return {};
}

}  // namespace

int runSoundCommand(modlet::SoundEngine* engine, const std::vector<std::string>& args, std::FILE* out,
                    std::FILE* err) {
  auto options = parseOptions(args);
  if (!options) {
    std::fprintf(err, "usage: modlet_host LIBRARY sound WAV [--channel N] [--loop K] [--chunk-log]\n");
    return 2;
  }
  auto wav = audio::readWavFile(options->wav);
  if (!wav || wav->samples.empty()) {
    const std::string format = unsupportedFormat(options->wav);
    if (!format.empty() && (format.rfind("8-bit PCM", 0) != 0 && format.rfind("16-bit PCM", 0) != 0))
      std::fprintf(err, "modlet_host: %s holds %s samples; the sound engine plays 8- and 16-bit PCM\n",
                   options->wav.c_str(), format.c_str());
    else
      std::fprintf(err, "modlet_host: %s is not a PCM WAV file with sound\n", options->wav.c_str());
    return 1;
  }
  std::fprintf(out, "sound %s: %d Hz, %d bit, %d channel(s), %zu frames, %d pass(es)\n", options->wav.c_str(),
               wav->format.sampleRate, wav->format.bitsPerSample, wav->format.channels,
               wav->samples.size() / size_t(wav->format.blockAlign()), options->loops);
  qt::clearSoundTranscript();
  if (modlet::Result opened = engine->ops->open(engine, nullptr); opened != modlet::kOk) {
    std::fprintf(err, "modlet_host: the sound engine did not open (result %d)\n", opened);
    return 1;
  }
  SoundSession session(engine, *options, out);
  const bool started = session.start(*wav);
  if (started) session.watch();
  if (options->chunkLog) session.printChunks();
  session.finish();
  engine->ops->close(engine);
  return started ? 0 : 1;
}

}  // namespace host
