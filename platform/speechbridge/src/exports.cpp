// The bridge's C entry points: each decodes its arguments, runs on the one SpeechBridge of the
// process and lets no exception out.
#include <QCoreApplication>
#include <cstdlib>
#include <utility>

#include "core/text_codec.h"
#include "speech_bridge.h"

namespace {

using namespace mrm;

// A plain pointer, which no exit handler destroys: a control its container releases only while
// the process ends (held by a static smart pointer) still calls in then, and finds no bridge.
SpeechBridge* theBridge = nullptr;

SpeechBridge* bridge() {
  return theBridge;
}

void endBridge() {
  delete std::exchange(theBridge, nullptr);
}

// A process that ends with the engine initialised (exit(), or main returning while a control is
// still held) stops the jobs still speaking, whose wave files keep the old ones, and ends the voices'
// threads before the statics they read are destroyed.
void endWithProcess() {
  try {
    endBridge();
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
    static const bool endHooked = std::atexit(endWithProcess) == 0;
    if (!endHooked) return kEFail;
    theBridge = new SpeechBridge(window);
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
MRM_EXPORT int32_t Mrm_TTSSetDestination(Text tokenId) {
  return guarded([&](SpeechBridge& b) { return b.setDestination(textOf(tokenId)); });
}
