#include "flite_voices.h"

#include <flite/flite.h>

extern "C" {
cst_voice* register_cmu_us_kal(const char* voxdir);
cst_voice* register_cmu_us_kal16(const char* voxdir);
cst_voice* register_cmu_us_awb(const char* voxdir);
cst_voice* register_cmu_us_rms(const char* voxdir);
cst_voice* register_cmu_us_slt(const char* voxdir);
}

namespace sapi4 {
namespace {

constexpr int kLangUsEnglish = 1033;
constexpr int kLangUkEnglish = 2057;

FliteVoice voice(int gender, int rate, int language, const char* mode, const char* speaker, int pitch,
                 bool diphone, cst_voice* (*reg)(const char*)) {
  return FliteVoice{EngineInfo{gender, "Flite", rate, language, mode, speaker}, pitch, diphone, reg};
}

}  // namespace

const std::vector<FliteVoice>& fliteVoices() {
  static const std::vector<FliteVoice> voices = {
      voice(kGenderMale, 8000, kLangUsEnglish, "Flite Kal US English diphone 8 kHz", "Kal", 95, true,
            register_cmu_us_kal),
      voice(kGenderMale, 16000, kLangUsEnglish, "Flite Kal US English diphone 16 kHz", "Kal16", 95, true,
            register_cmu_us_kal16),
      voice(kGenderMale, 16000, kLangUkEnglish, "Flite Awb Scottish English 16 kHz", "Awb", 110, false,
            register_cmu_us_awb),
      voice(kGenderMale, 16000, kLangUsEnglish, "Flite Rms US English 16 kHz", "Rms", 110, false,
            register_cmu_us_rms),
      voice(kGenderFemale, 16000, kLangUsEnglish, "Flite Slt US English 16 kHz", "Slt", 170, false,
            register_cmu_us_slt),
  };
  return voices;
}

std::mutex& fliteMutex() {
  static std::mutex mutex;
  return mutex;
}

cst_voice_struct* loadFliteVoice(size_t index) {
  static bool initialised = false;
  static std::vector<cst_voice*> loaded(fliteVoices().size(), nullptr);
  if (index >= loaded.size()) return nullptr;
  if (!initialised) {
    flite_init();
    initialised = true;
  }
  if (!loaded[index]) loaded[index] = fliteVoices()[index].registerVoice(nullptr);
  return loaded[index];
}

}  // namespace sapi4
