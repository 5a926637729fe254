// The synthesis worker: espeak-ng in a process of its own, so that text it misreads can corrupt
// nothing but this process. It reads requests from the socket on descriptor 3, speaks them one at a
// time and answers each with its sound, events and end; it ends when its parent closes the socket.
// Between two requests it speaks the one the parent expects next, so that the engine is not idle
// while the parent writes the sound of the last.
#include <sys/resource.h>
#include <unistd.h>

#include <optional>

#include "engine_frames.h"
#include "espeak_synthesizer.h"
#include "espeak_voice_listing.h"
#include "frame_sink.h"
#include "parent_link.h"
#include "worker_trace.h"

namespace sapi {
namespace {

constexpr int kSocket = 3;
// A request is one piece of a caller's text: a whole book's line fits many times over.
constexpr size_t kMaxRequestFrame = size_t(256) << 20;
// espeak-ng needs a few tens of megabytes; a runaway fault meets this limit instead of the machine's.
constexpr rlim_t kMemoryLimit = rlim_t(2) << 30;

void limitMemory() {
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer reserves terabytes of address space for itself
  const rlimit limit{kMemoryLimit, kMemoryLimit};
  ::setrlimit(RLIMIT_AS, &limit);
#endif
}

// An order spoken ahead, its number, and its whole answer.
struct KeptAnswer {
  std::vector<uint8_t> order;
  uint32_t request = 0;
  std::vector<uint8_t> answer;
};

class Worker {
 public:
  Worker() : parent_(kSocket, kMaxRequestFrame) {}

  int run() {
    parent_.send(encodeReady(engine_.sampleRate()));
    if (engine_.sampleRate() <= 0) return 1;
    // The engine's voices, so that the parent resolves its voices without loading espeak-ng itself.
    // Reading them also fills espeak-ng's own list before the first request sets a voice.
    parent_.send(encodeVoiceList(listEspeakVoices()));
    while (auto frame = parent_.next()) {
      switch (frame->kind) {
        case FrameKind::Stop:  // a stop that crossed the end of its request
          break;
        case FrameKind::Speak:
          answer(*frame);
          break;
        case FrameKind::Ahead:
          speakAhead(*frame);
          break;
        default:
          return 1;
      }
    }
    return 0;
  }

 private:
  void answer(const Frame& order) {
    std::optional<KeptAnswer> kept = std::exchange(kept_, std::nullopt);
    if (kept && kept->order == order.payload && kept->request == order.request) {
      trace_.note("guess taken");
      parent_.send(kept->answer);
      reuse(kept->answer);
      return;
    }
    if (kept) {
      trace_.note("guess dropped");
      reuse(kept->answer);
    }
    FrameSink sink(parent_, buffer_, order.request);
    sink.finish(speak(order.payload, sink));
    trace_.note("asked");
  }

  void speakAhead(const Frame& order) {
    if (kept_) {
      trace_.note("guess dropped");
      reuse(kept_->answer);
      kept_.reset();
    }
    FrameSink sink(parent_, buffer_, order.request, order.payload);
    sink.finish(speak(order.payload, sink));
    trace_.note("guess");
    if (sink.kept())
      kept_ = KeptAnswer{order.payload, order.request, std::exchange(buffer_, {})};
    else
      trace_.note(sink.givenUp() ? "guess dropped" : "guess taken");
    buffer_.clear();
  }

  // A kept answer's room serves the next order.
  void reuse(std::vector<uint8_t>& answer) {
    if (answer.capacity() > buffer_.capacity()) buffer_ = std::move(answer);
    buffer_.clear();
  }

  SynthesisResult speak(std::span<const uint8_t> payload, FrameSink& sink) {
    const auto order = decodeSpeak(payload);
    return order ? engine_.synthesize(*order, sink) : SynthesisResult::Failed;
  }

  ParentLink parent_;
  EspeakSynthesizer engine_;
  std::optional<KeptAnswer> kept_;
  std::vector<uint8_t> buffer_;  // the frames of the order being spoken, until they are sent
  WorkerTrace trace_;
};

int run() {
  ::close_range(kSocket + 1, ~0U, 0);  // however it was started, it keeps nothing else
  limitMemory();
  return Worker().run();
}

}  // namespace
}  // namespace sapi

int main() {
  return sapi::run();
}
