// Numbers of the speech API: speak flags, running states, event interests, priorities, stream modes.
#pragma once

#include <cstdint>

namespace sapi {

// Speak flags (combine with |).
inline constexpr long SVSFDefault = 0;
inline constexpr long SVSFlagsAsync = 1;         // return at once; progress comes as events
inline constexpr long SVSFPurgeBeforeSpeak = 2;  // drop what the voice is speaking or has queued first
inline constexpr long SVSFIsFilename = 4;        // not supported: the text is always spoken as text
inline constexpr long SVSFIsXML = 8;             // parse the text's tags (see voice.h)
inline constexpr long SVSFIsNotXML = 16;
inline constexpr long SVSFPersistXML = 32;  // the tags' state stays in force for the following calls

// Status().RunningState
inline constexpr long SRSEDone = 1;
inline constexpr long SRSEIsSpeaking = 2;

// Event interests (SpVoice::setEventInterests); each names the signal it lets through.
inline constexpr long SVEStartInputStream = 2;
inline constexpr long SVEEndInputStream = 4;
inline constexpr long SVEVoiceChange = 8;
inline constexpr long SVEBookmark = 16;
inline constexpr long SVEWordBoundary = 32;
inline constexpr long SVEPhoneme = 64;
inline constexpr long SVESentenceBoundary = 128;
inline constexpr long SVEViseme = 256;
inline constexpr long SVEAudioLevel = 512;
inline constexpr long SVEPrivate = 32768;
inline constexpr long SVEAllEvents = 33790;
// What a new voice reports: everything but audio levels.
inline constexpr long SVEDefaultInterests = SVEAllEvents & ~SVEAudioLevel;

// Outcomes of a stream (SpVoiceStatus::LastResult).
inline constexpr long kSOk = 0;
inline constexpr long kEFail = long(int32_t(0x80004005));
inline constexpr long SPERR_UNSUPPORTED_LANG = long(int32_t(0x80045059));  // a voice the engine cannot set
inline constexpr long kEFileNotFound = long(int32_t(0x80070002));  // the engine's worker program is missing
// No thread could be started for it (the system's limit of processes or threads reached).
inline constexpr long kEOutOfMemory = long(int32_t(0x8007000E));

// Priority
inline constexpr long SVPNormal = 0;
inline constexpr long SVPAlert = 1;
inline constexpr long SVPOver = 2;  // speaks over normal voices instead of waiting for them

// SpFileStream::Open modes
inline constexpr long SSFMOpenForRead = 0;
inline constexpr long SSFMOpenReadWrite = 1;
inline constexpr long SSFMCreate = 2;
inline constexpr long SSFMCreateForWrite = 3;

// Seek origins
inline constexpr long SSSPTRelativeToStart = 0;
inline constexpr long SSSPTRelativeToCurrentPosition = 1;
inline constexpr long SSSPTRelativeToEnd = 2;

}  // namespace sapi
