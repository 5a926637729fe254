// The speech-engine bridge's contract: its nineteen C entry points, two more through which several
// callers (controls) share it, the notice messages it sends to the window given at initialisation,
// and the result codes of its own.
//
// Text arguments are a pointer to a pointer to a zero-terminated 8-bit (UTF-8) text that the
// bridge never keeps; Booleans are 0 (false) and -1 (true); the window is a word-sized handle of
// platform/msgwin. Results are 32-bit codes, 0 for success.
//
// Notices (wParam and lParam read as 32-bit values; "low"/"high" are their 16-bit halves):
//   bookmark      stream in high(wParam), bookmark number in low(wParam), lParam the text's address
//   voice change  stream in high(wParam), 0x20 in low(wParam) when persisted, lParam the token id
//   word, sentence  stream in high(wParam), length in low(wParam), offset in lParam (UTF-16 units)
//   phoneme, viseme  stream in bits 24-31 of lParam, current in low(lParam), feature in bits
//                 16-23 of lParam, next in low(wParam), duration in high(wParam)
//   audio level   level in wParam, stream in lParam
//   stream start, stream end, private   stream in wParam
#pragma once

#include <cstdint>

namespace mrm {

inline constexpr const char kBridgeLibrary[] = "libMrmMS5in.so";

inline constexpr uint32_t kWmUser = 0x400;
inline constexpr uint32_t kNoticeBookmark = kWmUser + 110;
inline constexpr uint32_t kNoticeVoiceChange = kWmUser + 113;
inline constexpr uint32_t kNoticeWordBoundary = kWmUser + 114;
inline constexpr uint32_t kNoticePhoneme = kWmUser + 115;
inline constexpr uint32_t kNoticeViseme = kWmUser + 116;
inline constexpr uint32_t kNoticeSentenceBoundary = kWmUser + 117;
inline constexpr uint32_t kNoticeAudioLevel = kWmUser + 118;
inline constexpr uint32_t kNoticePrivate = kWmUser + 119;
inline constexpr uint32_t kNoticeInputStreamStart = kWmUser + 120;
inline constexpr uint32_t kNoticeInputStreamEnd = kWmUser + 121;
inline constexpr uint32_t kPersistXmlFlag = 0x20;

inline constexpr int32_t kTrue = -1;
inline constexpr int32_t kFalse = 0;

// Result codes.
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kSFalse = 1;
inline constexpr int32_t kEFail = int32_t(0x80004005);
inline constexpr int32_t kEOutOfMemory = int32_t(0x8007000E);
inline constexpr int32_t kEInvalidArg = int32_t(0x80070057);
inline constexpr int32_t kFileNotFound = int32_t(0x80030002);
// A job's wave file could not be written whole (a full disk): the old file stays.
inline constexpr int32_t kWriteFault = int32_t(0x8003001D);
inline constexpr int32_t kSpErrUninitialized = int32_t(0x80045001);
inline constexpr int32_t kSpErrUnsupportedFormat = int32_t(0x80045003);
inline constexpr int32_t kSpErrNotFound = int32_t(0x8004503A);
inline constexpr int32_t kEngineAlreadyInitialized = int32_t(0x00AA0001);
inline constexpr int32_t kEngineNotInitialized = int32_t(0x80AA0002);
inline constexpr int32_t kFunctionNotSupported = int32_t(0x80AA0003);
inline constexpr int32_t kTtsNotInitialized = int32_t(0x80AA0004);
inline constexpr int32_t kUnableToReadInputFile = int32_t(0x80AA0005);
inline constexpr int32_t kInvalidFileName = int32_t(0x80AA0006);

using Text = const char* const*;
using Window = uintptr_t;

}  // namespace mrm

// The entry points, in binding order.
#define MRM_BRIDGE_ENTRY_POINTS(X)                                                            \
  X(Mrm_TTSInit, int32_t, (mrm::Window window))                                               \
  X(Mrm_TTSSpeak, int32_t,                                                                    \
    (mrm::Text text, int32_t synchronous, int32_t xmlTags, int32_t isFile, int32_t punctuate, \
     int32_t * streamNo))                                                                     \
  X(Mrm_TTSChangeVoice, int32_t, (mrm::Text tokenId))                                         \
  X(Mrm_TTSWaitUntilDone, int32_t, (int32_t waitTime))                                        \
  X(Mrm_TTSCleanup, void, ())                                                                 \
  X(Mrm_TTSSetVolume, int32_t, (int32_t volume))                                              \
  X(Mrm_TTSSetRate, int32_t, (int32_t rate))                                                  \
  X(Mrm_TTSSetPriority, int32_t, (int32_t priority))                                          \
  X(Mrm_TTSPause, int32_t, ())                                                                \
  X(Mrm_TTSResume, int32_t, ())                                                               \
  X(Mrm_TTSStop, int32_t, ())                                                                 \
  X(Mrm_TTSSkip, int32_t, (int32_t amount))                                                   \
  X(Mrm_TTSSpeakWave, int32_t, (mrm::Text fileName))                                          \
  X(Mrm_TTSSavToWave, int32_t, (mrm::Text fileName))                                          \
  X(Mrm_TTSResetSaveToWave, void, ())                                                         \
  X(Mrm_TTSGetStatus, int32_t, ())                                                            \
  X(Mrm_TTSSetSyncSpeakTimeout, int32_t, (int32_t timeout))                                   \
  X(Mrm_TTSSetOutputFormat, int32_t, (mrm::Text formatName))                                  \
  X(Mrm_TTSSetDestination, int32_t, (mrm::Text tokenId))

// Entry points a bridge may lack (a caller then shares one queue with everyone). Mrm_TTSSetCaller
// names the caller the calls that follow act for: the jobs it queues are its own, spoken by a
// voice of its own, and Stop, Pause, Resume, Skip, WaitUntilDone and GetStatus concern only them;
// settings reach every caller's voice. Stream numbers stay unique across callers. Every job gets
// its stream start and end notices, also one that was stopped or never started. Mrm_TTSForgetCaller
// stops the caller's jobs and lets go of its voice (a paused voice too); it sends nothing more.
// Mrm_TTSLastStream answers the stream number of the caller's job queued last (0 before its first),
// also of one queued by Mrm_TTSSpeakWave, which answers none itself.
#define MRM_BRIDGE_CALLER_ENTRY_POINTS(X)            \
  X(Mrm_TTSSetCaller, void, (mrm::Window caller))    \
  X(Mrm_TTSForgetCaller, void, (mrm::Window caller)) \
  X(Mrm_TTSLastStream, int32_t, ())
