// What the voices and engines object keeps to itself: the engine objects, which engine speaks, the
// voice table of that engine, the selected voice, the slider values, the chosen audio formats and
// the quoted-text voice. Only VoiceEngines writes it; tests reach it through their access class.
#pragma once

#include <sapi/voice.h>
#include <sapi4/engine_control.h>

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "voices/voice_info.h"

// Values of `SpeechEngine`: 1 is the older engine control, any other value the main voice.
inline constexpr int32_t kEngineSapi5 = 0;
inline constexpr int32_t kEngineSapi4 = 1;

struct VoicesState {
  std::unique_ptr<sapi::SpVoice> Voice;          // the main voice, whose events the window handles
  std::unique_ptr<sapi::SpVoice> PlayOverVoice;  // plays the script's sounds over speech
  std::unique_ptr<sapi4::EngineControl> DSS;     // the older engine control; may be missing
  // Makes the older engine control afresh; applying an older-engine voice replaces DSS with one.
  sapi4::EngineControlFactory DSSFactory;

  int32_t SpeechEngine = kEngineSapi5;
  bool Sapi4Available = false;  // the older engine control could be made at start-up
  // The older engine's status cannot tell a pause from the end of speech.
  bool Sapi4Paused = false;

  // The voice table of the engine in use; a voice number is an index into it.
  std::vector<VoiceInfo> Voices;
  int16_t VoiceCount = 0;
  int16_t SelectedVoice = 0;
  int16_t AppliedVoice = -1;  // -1 makes the next ImpostaVoce apply even the same number
  int16_t SelectedVoiceSapi4 = 0;
  int16_t SelectedVoiceSapi5 = 0;

  // What the sliders show and the engine uses.
  uint8_t CurrentVolume = 0;
  int16_t CurrentSpeed = 0;
  int16_t CurrentPitch = 0;
  // The older engine's ranges onto which the sliders map, read when a voice is applied.
  int32_t Sapi4VolumeMin = 0, Sapi4VolumeMax = 0;
  int32_t Sapi4SpeedMin = 0, Sapi4SpeedMax = 0;
  int32_t Sapi4PitchMin = 0, Sapi4PitchMax = 0;

  // The audio format box entry chosen per engine; -1 none.
  int16_t AudioFormatIndexSapi4 = -1;
  int16_t AudioFormatIndexSapi5 = -1;

  // Country name and introduction sentence of the voice applied last.
  QString VoiceCountryName;
  QString VoiceIntroSentence;

  // The voice, speed and pitch that quoted passages are spoken with.
  int16_t QuotedVoiceIndex = 0;
  int16_t QuotedVoiceSpeed = 0;
  int16_t QuotedVoicePitch = 0;
  // The quoted-text voice checked last (-1: none since the table was read) and whether it speaks.
  int16_t QuotedVoiceChecked = -1;
  bool QuotedVoiceSpeaks = false;

  // The main voice's last stream that could not be spoken and was reported.
  long ReportedFailedStream = 0;
};
