// The bridge's C entry points: each decodes its arguments, runs on the one SpeechBridge of the
// process and lets no exception out.
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "core/text_codec.h"
#include "speech_bridge.h"
#include "wave_file_job.h"

extern "C" void* __dso_handle;
extern "C" int __cxa_atexit(void (*handler)(void*), void* argument, void* library);

namespace {

using namespace mrm;

// A plain pointer, which no exit handler destroys: a control its container releases only while
// the process ends (held by a static smart pointer) still calls in then, and finds no bridge.
// Atomic: a thread that ends the process looks at it too.
std::atomic<SpeechBridge*> theBridge{nullptr};
pid_t bridgeProcess = 0;                      // the process the bridge was made in
std::atomic<QThread*> bridgeThread{nullptr};  // the thread that initialised it, where it runs
// How long a thread that ends the process waits for the bridge's thread to end the bridge.
constexpr auto kBridgeThreadBound = std::chrono::seconds(10);

SpeechBridge* bridge() {
  // A forked child inherits its parent's bridge, whose voices, threads, jobs and files are the
  // parent's: the child goes on with a bridge of its own and leaves that one as it is.
  if (theBridge && bridgeProcess != ::getpid()) {
    theBridge = theBridge.load()->forChild();
    bridgeProcess = ::getpid();
    bridgeThread = QThread::currentThread();  // the child's only thread
  }
  return theBridge;
}

void endBridge() {
  bridge();
  delete theBridge.exchange(nullptr);
}

// Another thread ends the process while the bridge's thread may be handling the voices' events:
// the bridge is ended there, between two events, and the ending thread waits for that. A bridge
// thread that does not come back to its event loop in time (it speaks a long text synchronously)
// is not waited for further: its jobs' files are abandoned then, from the ending thread.
void endOnBridgeThread() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || application->thread() != bridgeThread) return;
  struct Handoff {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
  };
  auto handoff = std::make_shared<Handoff>();
  QMetaObject::invokeMethod(
      application,
      [handoff] {
        try {
          endBridge();
        } catch (...) {
        }
        std::lock_guard lock(handoff->mutex);
        handoff->done = true;
        handoff->ended.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(handoff->mutex);
  handoff->ended.wait_for(lock, kBridgeThreadBound, [&] { return handoff->done; });
}

// A process that ends with the engine initialised (exit(), or main returning while a control is
// still held) stops the jobs still speaking, whose wave files keep the old ones, and ends the voices'
// threads before the statics they read are destroyed. No job's file takes its place after that.
void endWithProcess() {
  try {
    if (bridge() && QThread::currentThread() != bridgeThread)
      endOnBridgeThread();
    else
      endBridge();
    WaveFileJob::abandonAll();
  } catch (...) {
  }
}

QString textOf(Text text) {
  return text && *text ? core::fromAnsi(*text) : QString();
}

template <typename F>
int32_t guarded(F call) {
  try {
    if (!bridge()) return kTtsNotInitialized;
    bridge()->dropForgottenVoices();
    return call(*bridge());
  } catch (...) {
    return kEFail;
  }
}

}  // namespace

#define MRM_EXPORT extern "C" __attribute__((visibility("default")))

MRM_EXPORT int32_t Mrm_TTSInit(Window window) {
  try {
    if (bridge()) return kEngineAlreadyInitialized;
    if (!QCoreApplication::instance()) return kEFail;  // notices need the UI thread's event loop
    // Tied to this library: unloading it runs the handler and takes it off the list. A plain atexit
    // that a sanitizer's runtime intercepts is registered for the process and would outlive the code.
    static const bool endHooked =
        __cxa_atexit([](void*) { endWithProcess(); }, nullptr, &__dso_handle) == 0;
    if (!endHooked) return kEFail;
    theBridge = new SpeechBridge(window);
    bridgeProcess = ::getpid();
    bridgeThread = QThread::currentThread();
    return kOk;
  } catch (...) {
    return kEFail;
  }
}

MRM_EXPORT int32_t Mrm_TTSSpeak(Text text, int32_t synchronous, int32_t xmlTags, int32_t isFile,
                                int32_t punctuate, int32_t* streamNo) {
  return guarded([&](SpeechBridge& b) {
    return isFile ? b.speakFile(textOf(text), synchronous, xmlTags, punctuate, streamNo)
                  : b.speak(textOf(text), synchronous, xmlTags, punctuate, streamNo);
  });
}

MRM_EXPORT int32_t Mrm_TTSChangeVoice(Text tokenId) {
  return guarded([&](SpeechBridge& b) { return b.changeVoice(textOf(tokenId)); });
}
MRM_EXPORT int32_t Mrm_TTSWaitUntilDone(int32_t waitTime) {
  return guarded([&](SpeechBridge& b) { return b.waitUntilDone(waitTime); });
}
MRM_EXPORT void Mrm_TTSCleanup() {
  try {
    endBridge();
  } catch (...) {
  }
}
MRM_EXPORT int32_t Mrm_TTSSetVolume(int32_t volume) {
  return guarded([&](SpeechBridge& b) { return b.setVolume(volume); });
}
MRM_EXPORT int32_t Mrm_TTSSetRate(int32_t rate) {
  return guarded([&](SpeechBridge& b) { return b.setRate(rate); });
}
MRM_EXPORT int32_t Mrm_TTSSetPriority(int32_t priority) {
  return guarded([&](SpeechBridge& b) { return b.setPriority(priority); });
}
MRM_EXPORT int32_t Mrm_TTSPause() {
  return guarded([](SpeechBridge& b) { return b.pause(); });
}
MRM_EXPORT int32_t Mrm_TTSResume() {
  return guarded([](SpeechBridge& b) { return b.resume(); });
}
MRM_EXPORT int32_t Mrm_TTSStop() {
  return guarded([](SpeechBridge& b) { return b.stop(); });
}
MRM_EXPORT int32_t Mrm_TTSSkip(int32_t amount) {
  return guarded([&](SpeechBridge& b) { return b.skip(amount); });
}
MRM_EXPORT int32_t Mrm_TTSSpeakWave(Text fileName) {
  return guarded([&](SpeechBridge& b) { return b.speakWave(textOf(fileName)); });
}
MRM_EXPORT int32_t Mrm_TTSSavToWave(Text fileName) {
  return guarded([&](SpeechBridge& b) { return b.saveToWave(textOf(fileName)); });
}
MRM_EXPORT void Mrm_TTSResetSaveToWave() {
  guarded([](SpeechBridge& b) {
    b.resetSaveToWave();
    return kOk;
  });
}
MRM_EXPORT int32_t Mrm_TTSGetStatus() {
  return guarded([](SpeechBridge& b) { return b.status(); });
}
MRM_EXPORT int32_t Mrm_TTSSetSyncSpeakTimeout(int32_t timeout) {
  return guarded([&](SpeechBridge& b) { return b.setSyncSpeakTimeout(timeout); });
}
MRM_EXPORT int32_t Mrm_TTSSetOutputFormat(Text formatName) {
  return guarded([&](SpeechBridge& b) { return b.setOutputFormat(textOf(formatName)); });
}
MRM_EXPORT void Mrm_TTSSetCaller(Window caller) {
  guarded([&](SpeechBridge& b) {
    b.setCaller(caller);
    return kOk;
  });
}
MRM_EXPORT void Mrm_TTSForgetCaller(Window caller) {
  guarded([&](SpeechBridge& b) {
    b.forgetCaller(caller);
    return kOk;
  });
}
MRM_EXPORT int32_t Mrm_TTSLastStream() {
  return guarded([](SpeechBridge& b) { return b.lastStream(); });
}
MRM_EXPORT int32_t Mrm_TTSSetDestination(Text tokenId) {
  return guarded([&](SpeechBridge& b) { return b.setDestination(textOf(tokenId)); });
}
