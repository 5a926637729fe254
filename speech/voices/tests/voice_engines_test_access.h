// Lets a test put the voices and engines into the state a case needs (engine objects, the engine
// in use, the voice table, the slider values) and see what they keep to themselves.
// VoiceEngines offers its variables to classes derived from it; a pointer to the member named
// through this class reaches them on any object.
#pragma once

#include "voices/voice_engines.h"

struct VoiceEnginesTestAccess : VoiceEngines {
  // "::": inside a class derived from VoiceEngines the plain name would be looked up there too.
  static ::VoicesState& vars(VoiceEngines& engines) {
    return (engines.*&VoiceEnginesTestAccess::variables)();
  }
};

inline VoicesState& voicesVars(VoiceEngines& engines) {
  return VoiceEnginesTestAccess::vars(engines);
}
