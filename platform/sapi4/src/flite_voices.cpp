/*
 * Lists the flite voices offered as engines and keeps the single mutex that callers hold for all
 * flite use. A voice's shared library is opened only when that voice is first asked for.
 * loadFliteVoice initialises flite once, asks the library's register export for the voice and
 * keeps each voice it makes; the list order sets the engine numbers.
 */
#include "flite_voices.h"

#include <flite/flite.h>

#include <core/library_loader.h>

namespace sapi4 {
namespace {

constexpr int kLangUsEnglish = 1033;
constexpr int kLangUkEnglish = 2057;

// Every entry carries the engine name "Flite"; pitch is the voice's mean in Hz.
FliteVoice voice(int gender, int rate, int language, const char* mode, const char* speaker, int pitch,
                 bool diphone, const char* library, const char* registerVoice) {
  return FliteVoice{EngineInfo{gender, "Flite", rate, language, mode, speaker}, pitch, diphone, library,
                    registerVoice};
}

// The voice libraries are large and costly to map and relocate, so a run that speaks no flite voice
// never loads them; the one that does keeps them until exit, as flite keeps the voices it made.
cst_voice* registerVoice(const FliteVoice& entry) {
  // RTLD_LOCAL keeps the library's symbols out of the global namespace.
  void* library = dlopen(entry.library, RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  cst_voice* (*makeVoice)(const char*) = nullptr;
  if (core::findSymbol(library, makeVoice, entry.registerVoice))
    if (cst_voice* made = makeVoice(nullptr)) return made;
  // The library is closed only when the voice could not be made.
  dlclose(library);
  return nullptr;
}

}  // namespace

const std::vector<FliteVoice>& fliteVoices() {
  // Entry i is engine number i + 1.
  static const std::vector<FliteVoice> voices = {
      voice(kGenderMale, 8000, kLangUsEnglish, "Flite Kal US English diphone 8 kHz", "Kal", 95, true,
            "libflite_cmu_us_kal.so.1", "register_cmu_us_kal"),
      voice(kGenderMale, 16000, kLangUsEnglish, "Flite Kal US English diphone 16 kHz", "Kal16", 95, true,
            "libflite_cmu_us_kal16.so.1", "register_cmu_us_kal16"),
      voice(kGenderMale, 16000, kLangUkEnglish, "Flite Awb Scottish English 16 kHz", "Awb", 110, false,
            "libflite_cmu_us_awb.so.1", "register_cmu_us_awb"),
      voice(kGenderMale, 16000, kLangUsEnglish, "Flite Rms US English 16 kHz", "Rms", 110, false,
            "libflite_cmu_us_rms.so.1", "register_cmu_us_rms"),
      voice(kGenderFemale, 16000, kLangUsEnglish, "Flite Slt US English 16 kHz", "Slt", 170, false,
            "libflite_cmu_us_slt.so.1", "register_cmu_us_slt"),
  };
  return voices;
}

std::mutex& fliteMutex() {
  static std::mutex mutex;
  return mutex;
}

cst_voice_struct* loadFliteVoice(size_t index) {
  static bool initialised = false;
  // These statics have no lock of their own; callers hold fliteMutex().
  static std::vector<cst_voice*> loaded(fliteVoices().size(), nullptr);
  if (index >= loaded.size()) return nullptr;
  if (!initialised) {
    flite_init();
    initialised = true;
  }
  // A null result is not kept, so a failed load is tried again on the next call.
  if (!loaded[index]) loaded[index] = registerVoice(fliteVoices()[index]);
  return loaded[index];
}

}  // namespace sapi4
