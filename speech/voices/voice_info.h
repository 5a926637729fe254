// One installed voice of the engine in use, as the voice table, the voice box, the quick-select
// menus and the speech script see it.
#pragma once

#include <QString>
#include <cstdint>

struct VoiceInfo {
  QString Name;         // shown and matched; SAPI 5 underscores become blanks
  QString Gender;       // upper case; anything but "FEMALE" counts as male
  QString Vendor;       // SAPI 5: cut before the first ","
  QString EngineValue;  // SAPI 4 only: the engine's further number, decimal
  QString Language;     // SAPI 5: lower-case hexadecimal ("409"); SAPI 4: decimal ("1033")
  QString Description;
  int16_t PictureIndex = -1;  // talking-character picture set, -1 until assigned
  uint8_t Volume = 0;
  int16_t Speed = 0;
  int16_t Pitch = 0;
};

inline bool isFemale(const VoiceInfo& voice) {
  return voice.Gender == "FEMALE";
}
