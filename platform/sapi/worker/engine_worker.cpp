// The synthesis worker: espeak-ng in a process of its own, so that text it misreads can corrupt
// nothing but this process. It reads requests from the socket on descriptor 3, speaks them one at a
// time and answers each with its sound, events and end; it ends when its parent closes the socket.
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "engine_frames.h"
#include "espeak_synthesizer.h"

namespace sapi {
namespace {

constexpr int kSocket = 3;
// Sound is held back until this much is due or the oldest of it waited this long: each send wakes
// the caller, and a wake-up costs more than the engine needs for a second of sound. A line is then
// sent whole, with its end; a long text still starts sounding at once.
constexpr size_t kMostHeldBytes = size_t(256) << 10;
constexpr auto kMostHeldTime = std::chrono::milliseconds(20);
// A request is one piece of a caller's text: a whole book's line fits many times over.
constexpr size_t kMaxRequestFrame = size_t(256) << 20;
// espeak-ng needs a few tens of megabytes; a runaway fault meets this limit instead of the machine's.
constexpr rlim_t kMemoryLimit = rlim_t(2) << 30;

[[noreturn]] void parentGone() {
  ::_exit(0);
}

void sendAll(const std::vector<uint8_t>& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(kSocket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) parentGone();
    sent += size_t(n);
  }
}

// Reads what the parent sends; false when it has closed the socket.
bool readSome(FrameReader& reader) {
  uint8_t buffer[65536];
  while (true) {
    const ssize_t n = ::recv(kSocket, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    reader.feed(std::span(buffer, size_t(n)));
    return true;
  }
}

// Hands the engine's output to the parent in few sends, and asks between two callbacks whether the
// parent wants the rest.
class FrameSink : public SynthesisSink {
 public:
  explicit FrameSink(FrameReader& reader) : reader_(reader) {}

  bool audio(std::span<const int16_t> samples) override {
    append(encodeAudio(samples));
    if (out_.size() >= kMostHeldBytes || std::chrono::steady_clock::now() - heldSince_ >= kMostHeldTime)
      flush();
    return !stopAsked();
  }
  void word(int position, int length, int64_t sample) override {
    append(encodeWord({position, length, sample}));
  }
  void phoneme(int current, int next, int durationMs, int64_t sample) override {
    append(encodePhoneme({current, next, durationMs, sample}));
  }
  void bookmark(int index, int64_t sample) override { append(encodeBookmark({index, sample})); }

  void finish(SynthesisResult result) {
    append(encodeDone(result));
    flush();
  }

 private:
  void append(const std::vector<uint8_t>& frame) {
    if (out_.empty()) heldSince_ = std::chrono::steady_clock::now();
    out_.insert(out_.end(), frame.begin(), frame.end());
  }
  void flush() {
    sendAll(out_);
    out_.clear();
  }
  bool stopAsked() {
    if (stopped_) return true;
    pollfd p{kSocket, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    if (!readSome(reader_)) parentGone();
    while (auto frame = reader_.next())
      if (frame->kind == FrameKind::Stop) stopped_ = true;
    if (reader_.broken()) parentGone();
    return stopped_;
  }

  FrameReader& reader_;
  std::vector<uint8_t> out_;
  std::chrono::steady_clock::time_point heldSince_;
  bool stopped_ = false;
};

void limitMemory() {
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer reserves terabytes of address space for itself
  const rlimit limit{kMemoryLimit, kMemoryLimit};
  ::setrlimit(RLIMIT_AS, &limit);
#endif
}

int run() {
  ::close_range(kSocket + 1, ~0U, 0);  // however it was started, it keeps nothing else
  limitMemory();
  EspeakSynthesizer engine;
  sendAll(encodeReady(engine.sampleRate()));
  if (engine.sampleRate() <= 0) return 1;
  FrameReader reader(kMaxRequestFrame);
  while (true) {
    std::optional<Frame> frame;
    while (!(frame = reader.next())) {
      if (reader.broken() || !readSome(reader)) return 0;
    }
    if (frame->kind == FrameKind::Stop) continue;  // a stop that crossed the end of its request
    if (frame->kind != FrameKind::Speak) return 1;
    FrameSink sink(reader);
    const auto order = decodeSpeak(frame->payload);
    sink.finish(order ? engine.synthesize(*order, sink) : SynthesisResult::Failed);
  }
}

}  // namespace
}  // namespace sapi

int main() {
  return sapi::run();
}
