// The flite voices offered as engines, in engine-number order, and the one lock that guards
// flite: its voices are process-wide objects whose features we set before each synthesis.
#pragma once

#include <sapi4/engine_control.h>

#include <mutex>
#include <vector>

struct cst_voice_struct;

namespace sapi4 {

struct FliteVoice {
  EngineInfo info;
  int nominalPitch = 0;           // Hz, the voice's own mean pitch
  bool diphone = false;           // diphone voices take an absolute pitch target, the others a pitch factor
  const char* library = nullptr;  // the voice's own library, loaded when the voice is first used
  const char* registerVoice = nullptr;  // its export that makes the voice
};

const std::vector<FliteVoice>& fliteVoices();

// Loads voice `index` (0-based) once for the process; call with fliteMutex() held. Null when its
// library cannot be loaded.
cst_voice_struct* loadFliteVoice(size_t index);
std::mutex& fliteMutex();

}  // namespace sapi4
