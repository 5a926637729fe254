#include "engine_worker_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/library_loader.h"
#include "sapi/engine.h"
#include "socket_send.h"
#include "worker_sockets.h"

namespace sapi {
namespace {

constexpr char kWorkerProgram[] = "engine_worker";
// The worker's end of the socket pair is this descriptor; 0-2 are /dev/null and nothing else is open.
constexpr int kWorkerSocket = 3;
// A worker busy speaking sends sound many times a second, and starts in well under a second even
// on a sanitized build: one this long silent has hung.
constexpr int kSilenceBoundMs = 30000;
// What a worker may send in one frame: a callback's sound is a few thousand samples.
constexpr size_t kMaxWorkerFrame = size_t(1) << 20;

void waitGone(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::filesystem::path engineWorkerProgram() {
  return core::folderOfCode(core::codeAddress(&makeEspeakEngine)) / kWorkerProgram;
}

bool EngineWorkerProcess::programMissing() {
  return ::access(engineWorkerProgram().c_str(), X_OK) != 0;
}

std::unique_ptr<EngineWorkerProcess> EngineWorkerProcess::start() {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
  const std::string program = engineWorkerProgram().string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], kWorkerSocket);
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, kWorkerSocket + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // A group of its own: the terminal's Ctrl+C or hang-up and `timeout`'s signal to the group are for
  // the program, which ends its work in order; the worker ends when the program closes its socket.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(ends[1]);
  if (error != 0) {
    ::close(ends[0]);
    return nullptr;
  }
  keepWorkerSocket(ends[0]);
  return std::unique_ptr<EngineWorkerProcess>(new EngineWorkerProcess(pid, ends[0]));
}

EngineWorkerProcess::EngineWorkerProcess(pid_t pid, int socket)
    : pid_(pid), socket_(socket), reader_(kMaxWorkerFrame) {}

EngineWorkerProcess::~EngineWorkerProcess() {
  dropWorkerSocket(socket_);
  ::close(socket_);
  ::kill(pid_, SIGKILL);
  waitGone(pid_);
}

std::optional<Frame> EngineWorkerProcess::receive() {
  while (!broken_) {
    if (auto frame = reader_.next()) return frame;
    if (reader_.broken()) break;
    pollfd p{socket_, POLLIN, 0};
    const int ready = ::poll(&p, 1, kSilenceBoundMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    uint8_t buffer[65536];
    const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    reader_.feed(std::span(buffer, size_t(n)));
  }
  broken_ = true;
  return std::nullopt;
}

bool EngineWorkerProcess::awaitReady() {
  if (ready_) return true;
  auto frame = receive();
  const auto rate = frame && frame->kind == FrameKind::Ready ? decodeReady(frame->payload) : std::nullopt;
  ready_ = rate && *rate > 0;
  if (!ready_) broken_ = true;
  return ready_;
}

SynthesisResult EngineWorkerProcess::fail() {
  broken_ = true;
  return SynthesisResult::Failed;
}

SynthesisResult EngineWorkerProcess::synthesize(const SpeakOrder& order, SynthesisSink& sink,
                                                const SpeakOrder* next, bool& lostToAnotherOrder) {
  std::lock_guard turn(turn_);
  lostToAnotherOrder = false;
  if (broken_) return fail();
  std::vector<uint8_t> request = encodeSpeak(order);
  const bool askedAhead =
      !aheadSent_.empty() && std::ranges::equal(aheadSent_, std::span(request).subspan(kFrameHeaderSize));
  const bool anotherAhead = !aheadSent_.empty() && !askedAhead;
  // The order spoken ahead is answered under the number it was sent with.
  const uint32_t number = askedAhead ? aheadRequest_ : ++lastRequest_;
  numberFrame(request, number);
  aheadSent_.clear();
  if (next) {
    aheadRequest_ = ++lastRequest_;
    std::vector<uint8_t> ahead = encodeAhead(*next, aheadRequest_);
    aheadSent_.assign(ahead.begin() + long(kFrameHeaderSize), ahead.end());
    request.insert(request.end(), ahead.begin(), ahead.end());
  }
  bool answered = false;
  const SynthesisResult result =
      awaitReady() && sendWhole(socket_, request, kSilenceBoundMs) ? relay(number, sink, answered) : fail();
  lostToAnotherOrder = broken_ && anotherAhead && !answered;
  return result;
}

SynthesisResult EngineWorkerProcess::relay(uint32_t request, SynthesisSink& sink, bool& answered) {
  bool stopping = false;
  while (auto frame = receive()) {
    // What is left of a request nobody waits for any more says nothing of this one.
    if (frame->request != request) continue;
    answered = true;
    const std::span<const uint8_t> payload = frame->payload;
    switch (frame->kind) {
      case FrameKind::Audio: {
        auto samples = decodeAudio(payload);
        if (!samples) return fail();
        if (!stopping && !sink.audio(*samples)) {
          stopping = true;
          if (!sendWhole(socket_, encodeFrame(FrameKind::Stop, {}, request), kSilenceBoundMs)) return fail();
        }
        break;
      }
      case FrameKind::Word: {
        auto e = decodeWord(payload);
        if (!e) return fail();
        if (!stopping) sink.word(e->position, e->length, e->sample);
        break;
      }
      case FrameKind::Phoneme: {
        auto e = decodePhoneme(payload);
        if (!e) return fail();
        if (!stopping) sink.phoneme(e->current, e->next, e->durationMs, e->sample);
        break;
      }
      case FrameKind::Bookmark: {
        auto e = decodeBookmark(payload);
        if (!e) return fail();
        if (!stopping) sink.bookmark(e->index, e->sample);
        break;
      }
      case FrameKind::Done: {
        auto result = decodeDone(payload);
        if (!result) return fail();
        return stopping ? SynthesisResult::Spoken : *result;
      }
      default:
        return fail();
    }
  }
  return fail();
}

}  // namespace sapi
