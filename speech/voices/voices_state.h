// State of the voices and engines kept on the main window: which engine speaks, the voice table of
// that engine, the selected voice and the slider values. The voices and engines code fills it; the
// speech controller reads it.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// Values of `SpeechEngine`: 1 is the older engine control, any other value the main voice.
inline constexpr int32_t kEngineSapi5 = 0;
inline constexpr int32_t kEngineSapi4 = 1;

// One installed voice of the current engine, indexed by voice number.
struct VoiceInfo {
  QString Name;
  QString Gender;  // "FEMALE", "MALE", ...
  QString Vendor;
  int32_t EngineValue = 0;
  QString Language;  // language id as text
  QString Description;
  int16_t PictureIndex = -1;
  int32_t Volume = 0;
  int32_t Speed = 0;
  int32_t Pitch = 0;
};

struct VoicesState {
  int32_t SpeechEngine = kEngineSapi5;
  std::vector<VoiceInfo> Voices;
  int16_t VoiceCount = 0;
  int16_t SelectedVoice = 0;
  uint8_t CurrentVolume = 0;
  int16_t CurrentSpeed = 0;
  int16_t CurrentPitch = 0;
};
