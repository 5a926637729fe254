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

#include "core/descriptor_floor.h"
#include "core/library_loader.h"
#include "sapi/engine.h"
#include "socket_send.h"
#include "worker_sockets.h"

namespace sapi {
namespace {

constexpr char kWorkerProgram[] = "engine_worker";
// The worker's end of the socket pair is this descriptor; 0-2 are /dev/null and nothing else is open.
constexpr int kWorkerSocket = 3;
using std::chrono::milliseconds;
// How often a request that waits looks whether its caller gave it up.
constexpr auto kLookSlice = milliseconds(100);
// What a worker may send in one frame: a callback's sound is a few thousand samples.
constexpr size_t kMaxWorkerFrame = size_t(1) << 20;
// Read at a time: a line's sound comes in one go, straight into the frame reader's buffer.
constexpr size_t kReadBytes = size_t(256) << 10;

int inMs(WorkerSetup::Duration bound) {
  return int(std::chrono::duration_cast<milliseconds>(bound).count());
}

// Found as this library loads: a host that loaded it by a relative name and then changed folder
// must not start a program of its new folder. Never destroyed: a voice's thread may start a worker
// while the process's statics are destroyed.
const std::filesystem::path& kWorkerProgramPath =
    *new std::filesystem::path(core::folderOfCode(core::codeAddress(&makeEspeakEngine)) / kWorkerProgram);

}  // namespace

std::filesystem::path engineWorkerProgram() {
  return kWorkerProgramPath;
}

bool lockUnlessGivenUp(std::unique_lock<std::timed_mutex>& lock, const SynthesisSink* sink) {
  while (!lock.try_lock_for(kLookSlice))
    if (sink && sink->cancelled()) return false;
  return true;
}

bool EngineWorkerProcess::programMissing() {
  return ::access(engineWorkerProgram().c_str(), X_OK) != 0;
}

std::unique_ptr<EngineWorkerProcess> EngineWorkerProcess::start(const WorkerSetup& setup) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
  for (int& end : ends) end = core::aboveStandardStreams(end);
  if (ends[0] < 0 || ends[1] < 0) {
    for (int end : ends)
      if (end >= 0) ::close(end);
    return nullptr;
  }
  const std::string program = (setup.program.empty() ? engineWorkerProgram() : setup.program).string();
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
  keepWorker(ends[0], pid);
  return std::unique_ptr<EngineWorkerProcess>(new EngineWorkerProcess(pid, ends[0], setup));
}

EngineWorkerProcess::EngineWorkerProcess(pid_t pid, int socket, const WorkerSetup& setup)
    : pid_(pid),
      socket_(socket),
      setup_(setup),
      readyBy_(Clock::now() + setup.ready),
      reader_(kMaxWorkerFrame) {}

bool EngineWorkerProcess::alive() const {
  siginfo_t info{};
  return ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

EngineWorkerProcess::~EngineWorkerProcess() {
  endWorker(socket_);
  ::close(socket_);
}

bool EngineWorkerProcess::Bounds::passed(Clock::time_point now) const {
  return now >= heard + silence || now >= wholeEnds || (stopEnds && now >= *stopEnds);
}

std::optional<FrameView> EngineWorkerProcess::receive(Clock::duration slice) {
  // The slice is not renewed by bytes that make no frame: a trickle must not hold its reader.
  const Clock::time_point until = Clock::now() + slice;
  while (!broken_) {
    if (auto frame = reader_.nextView()) return frame;
    if (reader_.broken()) break;
    // Past the slice (or with a slice of 0), what has come is still taken.
    const auto left = std::max(std::chrono::ceil<milliseconds>(until - Clock::now()), milliseconds(0));
    pollfd p{socket_, POLLIN, 0};
    const int ready = ::poll(&p, 1, int(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return std::nullopt;
    if (ready < 0) break;
    const std::span<uint8_t> room = reader_.space(kReadBytes);
    const ssize_t n = ::recv(socket_, room.data(), room.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    reader_.added(size_t(n));
  }
  broken_ = true;
  return std::nullopt;
}

bool EngineWorkerProcess::awaitReady(const SynthesisSink* sink, bool wait) {
  while (!ready() && !broken_) {
    // A worker not ready when its first request is given up may never be: the next request
    // starts a new one rather than wait for it.
    if (sink && sink->cancelled()) {
      broken_ = true;
      return false;
    }
    // What came is taken before the bound is looked at: the waiter may come late to a worker
    // that was ready long ago.
    auto frame = receive(wait ? Clock::duration(kLookSlice) : Clock::duration::zero());
    if (frame) {
      takeStartFrame(*frame);
      continue;
    }
    if (Clock::now() >= readyBy_) broken_ = true;
    if (!wait) break;
  }
  if (broken_ && !description_) failedToStart_ = true;
  return ready() && !broken_;
}

bool EngineWorkerProcess::readyYet() {
  std::unique_lock turn(turn_, std::try_to_lock);
  return turn && awaitReady(nullptr, false);
}

void EngineWorkerProcess::takeStartFrame(const FrameView& frame) {
  if (!rate_) {
    rate_ = frame.kind == FrameKind::Ready ? decodeReady(frame.payload) : std::nullopt;
    if (rate_ == 0) description_ = EngineDescription{};
    if (!rate_ || *rate_ <= 0) broken_ = true;
    return;
  }
  auto list = frame.kind == FrameKind::VoiceList ? decodeVoiceList(frame.payload) : std::nullopt;
  if (!list) {
    broken_ = true;
    return;
  }
  description_ = EngineDescription{*rate_, EspeakVoiceCatalog(std::move(*list))};
}

std::optional<EngineDescription> EngineWorkerProcess::describe(const SynthesisSink* sink) {
  std::lock_guard turn(turn_);
  awaitReady(sink);
  return description_;
}

SynthesisResult EngineWorkerProcess::fail() {
  broken_ = true;
  return SynthesisResult::Failed;
}

SynthesisResult EngineWorkerProcess::synthesize(const SpeakOrder& order, SynthesisSink& sink,
                                                const SpeakOrder* next, bool& lostToAnotherOrder) {
  lostToAnotherOrder = false;
  // Another request may hold the worker for long (a book's chapter): a stop ends the wait.
  std::unique_lock turn(turn_, std::defer_lock);
  if (!lockUnlessGivenUp(turn, &sink)) return SynthesisResult::Spoken;
  // The request before this one broke the worker (or had it killed for a stop it did not take):
  // this one was never sent, and goes to a new worker.
  if (broken_) {
    lostToAnotherOrder = true;
    return fail();
  }
  if (!awaitReady(&sink)) return sink.cancelled() ? SynthesisResult::Spoken : fail();
  std::vector<uint8_t> request = encodeSpeak(order);
  const bool askedAhead =
      !aheadSent_.empty() && std::ranges::equal(aheadSent_, std::span(request).subspan(kFrameHeaderSize));
  const bool anotherAhead = !aheadSent_.empty() && !askedAhead;
  // The worker speaks an order ahead that is not asked for to its end before this one.
  const size_t work = request.size() + (anotherAhead ? aheadSent_.size() : 0);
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
  const Clock::time_point now = Clock::now();
  Bounds bounds{now, now + setup_.wholeBase + setup_.wholePerByte * long(work), std::nullopt, setup_.silence};
  bool answered = false;
  // A worker stopped before it read the request takes no more than its socket holds: a caller that
  // gives up meanwhile leaves it with part of a frame, so it is replaced.
  const bool sent = sendWhole(socket_, request, inMs(setup_.silence), [&] { return sink.cancelled(); });
  if (!sent && sink.cancelled()) {
    fail();
    return SynthesisResult::Spoken;
  }
  const SynthesisResult result = sent ? relay(number, sink, bounds, answered) : fail();
  lostToAnotherOrder = broken_ && anotherAhead && !answered;
  return result;
}

bool EngineWorkerProcess::sendStop(uint32_t request, Bounds& bounds) {
  bounds.stopEnds = Clock::now() + setup_.stop;
  return sendWhole(socket_, encodeFrame(FrameKind::Stop, {}, request), inMs(setup_.stop));
}

SynthesisResult EngineWorkerProcess::relay(uint32_t request, SynthesisSink& sink, Bounds& bounds,
                                           bool& answered) {
  bool stopping = false;
  while (!broken_) {
    if (!stopping && sink.cancelled()) {
      stopping = true;
      if (!sendStop(request, bounds)) break;
    }
    auto frame = receive(kLookSlice);
    const Clock::time_point now = Clock::now();
    // What is left of a request nobody waits for any more says nothing of this one.
    const bool own = frame && frame->request == request;
    if (own) bounds.heard = now;
    // A worker that keeps silent, keeps sending what nobody waits for, goes on past the request's
    // whole length or does not take a stop has hung.
    if (bounds.passed(now)) break;
    if (!own) continue;
    answered = true;
    const std::span<const uint8_t> payload = frame->payload;
    switch (frame->kind) {
      case FrameKind::Audio: {
        const auto samples = decodeAudioInto(payload, samples_);
        if (!samples) return fail();
        // The time the sink takes (a file's disk) is not the worker's.
        const Clock::time_point handed = Clock::now();
        if (!stopping && !sink.audio(*samples)) {
          stopping = true;
          if (!sendStop(request, bounds)) broken_ = true;
        }
        bounds.wholeEnds += Clock::now() - handed;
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
  // A worker that ends or hangs while it stops the request leaves it stopped all the same.
  fail();
  return stopping ? SynthesisResult::Spoken : SynthesisResult::Failed;
}

}  // namespace sapi
