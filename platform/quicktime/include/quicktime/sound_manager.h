// The Sound Manager: sound channels that play sampled sound through the process's audio mixer.
//
// Summary: sndNewChannel() makes a channel with a callback routine; sndDoCommand() queues a
// kBufferCmd (an ExtSoundHeader of 8-bit unsigned or 16-bit little-endian samples) or a
// kCallBackCmd, whose routine runs on the audio mixing thread once the sound queued before it has
// been mixed. sndDoImmediate() acts at once: kQuietCmd and kFlushCmd drop everything queued
// (callbacks not yet run never run), kPauseCmd/kResumeCmd (a paused channel holds back the
// callbacks it reaches until it resumes), kVolumeCmd/kGetVolumeCmd. The mixer plays each channel
// at its volume times the output level: a new volume is heard at once, also on sound queued before
// it, a new output level from the next sound queued. Each channel owns one audio::Channel, opened
// in the format of its first sound and reopened when a later sound's format differs. Every call is
// written to a transcript that tests read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "quicktime/qt_types.h"

namespace qt {

inline constexpr OSErr kBadChannel = -205;
inline constexpr OSErr kBadFormat = -206;

// Synthesizer and initialisation options of sndNewChannel.
inline constexpr int16_t kSampledSynth = 5;
inline constexpr int32_t kInitStereo = 0xC0;

// Command numbers.
inline constexpr uint16_t kQuietCmd = 3;
inline constexpr uint16_t kFlushCmd = 4;
inline constexpr uint16_t kPauseCmd = 11;
inline constexpr uint16_t kResumeCmd = 12;
inline constexpr uint16_t kCallBackCmd = 13;
inline constexpr uint16_t kVolumeCmd = 46;
inline constexpr uint16_t kGetVolumeCmd = 47;
inline constexpr uint16_t kBufferCmd = 81;

// Encoding byte of an extended sound header.
inline constexpr uint8_t kExtSH = 0xFF;
// The fastest sound a channel plays, far above the rates sound files are made at.
inline constexpr uint32_t kHighestSampleRate = 768000;
// Volume 0x0100 plays samples as they are (per side in a channel volume, and the output level).
inline constexpr int32_t kUnityVolume = 0x0100;

// param2 carries pointers (a sound header, a channel record), so it is word-sized.
struct SndCommand {
  uint16_t cmd = 0;
  int16_t param1 = 0;
  intptr_t param2 = 0;
};

struct SndChannel;
// Runs on the audio mixing thread when a kCallBackCmd is reached.
using SndCallBackProcPtr = void (*)(SndChannel* chan, SndCommand* cmd);

// What the caller may touch of a channel; the Sound Manager keeps the rest to itself.
struct SndChannel {
  intptr_t userInfo = 0;
  SndCallBackProcPtr callBack = nullptr;

 protected:
  SndChannel() = default;
  ~SndChannel() = default;
};

// A block of interleaved samples: 8-bit unsigned or 16-bit signed little-endian.
struct ExtSoundHeader {
  const uint8_t* samplePtr = nullptr;
  uint32_t numChannels = 0;
  uint32_t sampleRate = 0;  // Hz as 16.16 fixed
  uint32_t loopStart = 0;
  uint32_t loopEnd = 0;
  uint8_t encode = kExtSH;
  uint8_t baseFrequency = 0;
  uint32_t numFrames = 0;
  uint8_t aiffSampleRate[10] = {};
  const void* markerChunk = nullptr;
  const void* instrumentChunks = nullptr;
  const void* aesRecording = nullptr;
  uint16_t sampleSize = 0;  // bits per sample
  uint16_t futureUse1 = 0;
  uint32_t futureUse2 = 0;
  uint32_t futureUse3 = 0;
  uint32_t futureUse4 = 0;
  uint8_t sampleArea[1] = {};
};

// The 24-byte status record of sndChannelStatus.
struct SCStatus {
  int32_t sampleRate = 0;  // 16.16 fixed, of the sound playing
  int32_t framesQueued = 0;
  int32_t reserved1 = 0;
  uint8_t channelBusy = 0;  // sound or callbacks still queued
  uint8_t channelDisposed = 0;
  uint8_t channelPaused = 0;
  uint8_t reserved2 = 0;
  int32_t reserved3 = 0;
  int32_t reserved4 = 0;
};
static_assert(sizeof(SCStatus) == 24 && offsetof(SCStatus, channelBusy) == 12);

// The header's rate in its 80-bit extended-precision field (big-endian, as AIFF stores it). A rate
// of 65536 Hz or more does not fit the 16.16 field, which then holds 0 and the Sound Manager reads
// the rate from here. extendedSampleRate() gives whole hertz, 0 when the field holds none.
void setExtendedSampleRate(ExtSoundHeader& header, uint32_t hz);
uint32_t extendedSampleRate(const ExtSoundHeader& header);

// Makes a channel in *chan. Only kSampledSynth is offered; init is accepted as given.
OSErr sndNewChannel(SndChannel** chan, int16_t synth, int32_t init, SndCallBackProcPtr userRoutine);
// Quiets the channel at once (quietNow is always honoured as set) and frees it.
OSErr sndDisposeChannel(SndChannel* chan, uint8_t quietNow);
// Queues kBufferCmd or kCallBackCmd; the queue never fills, so noWait does not matter.
OSErr sndDoCommand(SndChannel* chan, const SndCommand* cmd, uint8_t noWait);
OSErr sndDoImmediate(SndChannel* chan, const SndCommand* cmd);
OSErr sndChannelStatus(SndChannel* chan, int16_t length, SCStatus* status);
// The level all channels play at, kUnityVolume as it is.
OSErr getSoundOutputLevel(int32_t* level);
OSErr setSoundOutputLevel(int32_t level);

// One Sound Manager call or callback, as tests read them.
struct SoundCall {
  std::string what;  // "sndNewChannel", "sndDoCommand", "sndDoImmediate", "callBack", ...
  const SndChannel* channel = nullptr;
  SndCommand command;   // the command of sndDoCommand, sndDoImmediate and callBack
  uint32_t frames = 0;  // frames of a kBufferCmd's header
  std::thread::id thread;
};

std::vector<SoundCall> soundTranscript();
void clearSoundTranscript();
// Called with each call as it is written to the transcript, on the caller's thread (a callback's
// entry on the mixing thread, before its routine runs); an empty function removes it. Lets a test
// host act at an exact point of playback.
void setSoundCallObserver(std::function<void(const SoundCall&)> observer);

// Closes the audio devices the channels play on, so the next sound opens them afresh (for tests
// that switch the sink file). Channels should be disposed first.
void closeSoundOutput();

}  // namespace qt
