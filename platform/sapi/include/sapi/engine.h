// Which speech engine the voices use, and the fake engine's record of what it was asked.
//
// Summary: the real engine is espeak-ng; the fake engine is deterministic for exact tests: it makes
// kFakeSamplesPerCharacter samples for every character of a segment, a square wave whose amplitude
// is 32767 x volume / 100 (so its audio level equals the volume) and whose half-period shrinks as
// the pitch rises, with a word boundary at each run of non-blank characters, one phoneme of 10 ms
// per letter (sapi/phonemes.h) and each bookmark just before the character it stands before. Every call is
// recorded with the parameters it was given. The engine is chosen once per process, before the first voice:
// by selectEngine(), else by $SAPI_ENGINE ("fake" or "espeak-ng", the default). Each engine
// registers its own voice tokens; GetVoices lists those of the engine in use. The fake engine cannot
// set a voice whose VoiceSpec is kFakeRefusedVoiceSpec, as espeak-ng cannot set one it does not have.
#pragma once

#include <QString>
#include <filesystem>
#include <vector>

namespace sapi {

enum class EngineKind { EspeakNg, Fake };

void selectEngine(EngineKind kind);
EngineKind selectedEngine();
// Makes the engine of the process now, on any thread: its voice list read and its first worker
// started while the caller's own start-up goes on, so the first voice does not wait for them. A
// voice made meanwhile waits until it is done.
void prepareEngine();

inline constexpr int kFakeSamplesPerCharacter = 220;  // 10 ms at 22050 Hz
inline constexpr int kFakeSampleRate = 22050;
inline constexpr char kFakeRefusedVoiceSpec[] = "refused";

// One synthesis call of the fake engine: the text of one segment and its effective parameters.
struct FakeEngineCall {
  QString voiceName;  // the Name attribute of the voice token
  QString text;
  long rate = 0;      // -10..10: voice Rate + tag rate
  long volume = 100;  // 0..100: voice Volume x tag level / 100
  long pitch = 0;     // -10..10: tag pitch
  bool spell = false;
  bool emphasis = false;
  bool punctuation = false;
  bool operator==(const FakeEngineCall&) const = default;
};

// The program that runs espeak-ng for this process, beside the speech library. While it is missing
// every stream of that engine fails with kEFileNotFound.
std::filesystem::path engineWorkerProgram();

std::vector<FakeEngineCall> fakeEngineTranscript();
void clearFakeEngineTranscript();

}  // namespace sapi
