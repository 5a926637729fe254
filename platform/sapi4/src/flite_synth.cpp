/*
 * Turns one text into 16-bit mono samples and a list of timed mouth shapes with a flite voice, all
 * under the process-wide flite lock. The job's speed and pitch are written into the voice's
 * features, the text is synthesised into an utterance, and its samples are scaled by the gain and
 * clamped. Each segment of the utterance yields a VisualInfo placed at its start sample.
 */
#include "flite_synth.h"

#include <flite/flite.h>

#include <algorithm>
#include <cmath>

#include "flite_voices.h"
#include "mouth_shape.h"

namespace sapi4 {
namespace {

PhoneFeatures phoneFeatures(const cst_item* segment) {
  return PhoneFeatures{item_feat_string(segment, "name"), ffeature_string(segment, "ph_vc"),
                       ffeature_string(segment, "ph_vheight"), ffeature_string(segment, "ph_vrnd"),
                       ffeature_string(segment, "ph_cplace")};
}

// Voice features are shared by every control of the process, so they are set anew before each text.
void applyParams(cst_voice* voice, const FliteVoice& entry, const SynthesisParams& params) {
  static constexpr double kDefaultStretch = 1.0;
  double baseStretch = kDefaultStretch;
  if (entry.diphone) baseStretch = 1.1;  // the diphone voices' own slower default
  flite_feat_set_float(voice->features, "duration_stretch",
                       static_cast<float>(baseStretch * kNominalSpeed / std::max(params.speed, 1)));
  if (entry.diphone) {
    // Diphone voices get an absolute target in Hz; the others get a ratio, so 220 Hz on a 110 Hz
    // voice gives an f0_shift of 2.
    flite_feat_set_float(voice->features, "int_f0_target_mean", static_cast<float>(params.pitch));
  } else {
    flite_feat_set_float(voice->features, "f0_shift", static_cast<float>(params.pitch) / entry.nominalPitch);
  }
}

}  // namespace

Synthesis synthesize(const std::string& text, const SynthesisParams& params) {
  Synthesis out;
  std::lock_guard lock(fliteMutex());
  cst_voice* voice = loadFliteVoice(params.voiceIndex);
  if (!voice) return out;
  applyParams(voice, fliteVoices()[params.voiceIndex], params);
  cst_utterance* utt = flite_synth_text(text.c_str(), voice);
  if (!utt) return out;
  // Only mono waves are copied; otherwise sampleRate stays 0, which the worker plays as nothing.
  if (cst_wave* wave = utt_wave(utt); wave && wave->num_channels == 1) {
    out.sampleRate = wave->sample_rate;
    out.samples.reserve(wave->num_samples);
    for (int i = 0; i < wave->num_samples; ++i) {
      const long scaled = std::lround(wave->samples[i] * params.gain);
      // Clamping keeps scaled samples inside the int16 range instead of letting them wrap.
      out.samples.push_back(static_cast<int16_t>(std::clamp<long>(scaled, INT16_MIN, INT16_MAX)));
    }
    double start = 0;
    // Each segment starts where the previous one ended, the first at 0 s; a start of 0.25 s at
    // 16000 Hz gives sample 4000 and time 250 ms, with the sample capped at the sample count.
    for (cst_item* s = relation_head(utt_relation(utt, "Segment")); s; s = item_next(s)) {
      const PhoneFeatures phone = phoneFeatures(s);
      const MouthShape shape = mouthShape(phone);
      const size_t at =
          std::min(out.samples.size(), static_cast<size_t>(std::lround(start * out.sampleRate)));
      out.visuals.push_back({at, VisualInfo{static_cast<int>(std::lround(start * 1000)), phone.name,
                                            shape.height, shape.width}});
      start = item_feat_float(s, "end");
    }
  }
  // The utterance owns the wave, so it is freed only after the samples have been copied.
  delete_utterance(utt);
  return out;
}

}  // namespace sapi4
