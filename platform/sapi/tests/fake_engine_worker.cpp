// A stand-in for the synthesis worker that speaks the worker's frames without an engine, for the
// tests of its caller's bounds. The first word of a request's text chooses what it does:
//   "trickle"  a short piece of the request's sound every fifth of a second, for ever; stops ignored
//   "bytes"    the same, one byte of its frames at a time
//   "foreign"  a piece of sound of a request nobody asked for every fifth of a second, nothing of its own
//   "halt"     a word and a piece of sound, then the worker stops itself (SIGSTOP, as a user's kill -STOP),
//              mid-request; continued, it stays silent
//   anything else: a piece of sound and a word event for each word, then the end, at once.
// With $FAKE_ENGINE_WORKER_START naming a file, the file's first word chooses how it starts:
//   "end"   it ends before it tells anything
//   "hang"  it tells nothing while the file says so, then starts as usual
//   "deaf"  the same, without reading its socket meanwhile (as a worker stuck loading its engine)
//   anything else (or no file): it tells its rate and voices at once.
// It ends when its parent closes the socket (descriptor 3).
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine_frames.h"
#include "socket_send.h"

namespace sapi {
namespace {

constexpr int kSocket = 3;
constexpr int kSampleRate = 22050;
constexpr int kTrickleMs = 200;
constexpr int kByteMs = 20;
constexpr uint32_t kForeignOffset = 1000;
// How often a worker told to hang at its start looks whether it may go on.
constexpr int kStartLookMs = 20;

using Clock = std::chrono::steady_clock;

// The blanks between the words of a test's text.
bool isBlank(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}

int msUntil(Clock::time_point until) {
  return int(std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count());
}

// The first word of the start file, if one is named.
std::string startMode() {
  const char* file = std::getenv("FAKE_ENGINE_WORKER_START");
  std::string word;
  if (file) std::ifstream(file) >> word;
  return word;
}

class FakeWorker {
 public:
  int run() {
    if (startMode() == "end") return 0;
    while (startMode() == "hang") idle(kStartLookMs);
    while (startMode() == "deaf") ::usleep(kStartLookMs * 1000);
    send(encodeReady(kSampleRate));
    send(encodeVoiceList(
        {{{"fake/en", "Fake English", {{"en", 1}}}}, {{"f1", "female1", VoiceGender::Female}}}));
    while (auto frame = next(-1))
      if (frame->kind == FrameKind::Speak) answer(*frame);
    return 0;
  }

 private:
  // The parent's next frame within `waitMs` (-1: as long as it takes); a parent that is gone ends
  // the worker.
  std::optional<Frame> next(int waitMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(waitMs);
    while (true) {
      if (auto frame = reader_.next()) return frame;
      const int left = waitMs < 0 ? -1 : msUntil(until);
      if (waitMs >= 0 && left <= 0) return std::nullopt;
      pollfd p{kSocket, POLLIN, 0};
      if (::poll(&p, 1, left) <= 0) continue;
      uint8_t buffer[65536];
      const ssize_t n = ::recv(kSocket, buffer, sizeof buffer, 0);
      if (n <= 0) ::_exit(0);
      reader_.feed(std::span(buffer, size_t(n)));
    }
  }

  void send(const std::vector<uint8_t>& bytes) {
    if (!sendWhole(kSocket, bytes)) ::_exit(0);
  }

  // Waits `ms` while taking in (and ignoring) whatever the parent sends: stops, orders ahead, requests.
  void idle(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    for (int left = ms; left > 0; left = msUntil(until)) next(left);
  }

  void answer(const Frame& order) {
    const auto speak = decodeSpeak(order.payload);
    const std::u16string_view text = speak ? std::u16string_view(speak->text) : std::u16string_view();
    const std::vector<int16_t> piece(64, 1000);
    const bool bytes = text.starts_with(u"bytes"), foreign = text.starts_with(u"foreign");
    if (bytes || foreign || text.starts_with(u"trickle")) {
      std::vector<uint8_t> frame = encodeAudio(piece);
      numberFrame(frame, order.request + (foreign ? kForeignOffset : 0));
      while (true) {
        if (!bytes) {
          send(frame);
          idle(kTrickleMs);
          continue;
        }
        for (uint8_t byte : frame) {
          send({byte});
          idle(kByteMs);
        }
      }
    }
    if (text.starts_with(u"halt")) {
      speakWords(text.substr(0, 4), order.request);
      ::raise(SIGSTOP);
      while (true) idle(kTrickleMs);
    }
    speakWords(text, order.request);
    std::vector<uint8_t> done = encodeDone(SynthesisResult::Spoken);
    numberFrame(done, order.request);
    send(done);
  }

  // A word event and a piece of sound for each word of `text`.
  void speakWords(std::u16string_view text, uint32_t request) {
    const std::vector<int16_t> piece(64, 1000);
    int start = -1;
    int64_t sample = 0;
    const int size = int(text.size());
    for (int i = 0; i <= size; ++i) {
      const bool blank = i == size || isBlank(text[size_t(i)]);
      if (!blank && start < 0) start = i;
      if (!blank || start < 0) continue;
      std::vector<uint8_t> word = encodeWord({start, i - start, sample});
      numberFrame(word, request);
      send(word);
      std::vector<uint8_t> sound = encodeAudio(piece);
      numberFrame(sound, request);
      send(sound);
      sample += int64_t(piece.size());
      start = -1;
    }
  }

  FrameReader reader_{size_t(256) << 20};
};

}  // namespace
}  // namespace sapi

int main() {
  return sapi::FakeWorker().run();
}
