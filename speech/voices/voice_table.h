// Reading the voice table from the engine in use, and the text of a voice-box entry.
#pragma once

#include <sapi/token.h>
#include <sapi4/engine_control.h>

#include <vector>

#include "voices/voice_info.h"

namespace voices {

// Voice indexes are stored as 16-bit numbers, so the table never holds more voices than this.
inline constexpr int kMaxVoices = 32767;

// One record per voice token, in the order listed; a missing attribute leaves its field empty.
std::vector<VoiceInfo> readSapi5Voices(const std::vector<sapi::SpObjectToken>& tokens);

// Record k describes engine k + 1. An engine whose attributes cannot be read still takes its place
// (with empty fields), so that record k and engine k + 1 stay paired; a failing count gives none.
std::vector<VoiceInfo> readSapi4Voices(sapi4::EngineControl* control);

// SAPI 4: "Name Vendor". SAPI 5: Name alone when it contains Vendor, else "Vendor Name".
QString voiceBoxEntryText(const VoiceInfo& voice, bool sapi4);

}  // namespace voices
