/*
 * Builds 16-bit mono sine samples with linear fades at both ends, then plays them through a mixer
 * channel on the default output. The caller is blocked until the mixer reports the mark placed
 * after the samples. installBeepOutput sends every core beep request here.
 */
#include "audio/tone.h"

#include <cmath>
#include <future>
#include <numbers>

#include "audio/devices.h"
#include "audio/mixer.h"
#include "core/beep.h"

namespace audio {

std::vector<int16_t> makeTone(int frequencyHz, int durationMs, int sampleRate, int amplitude) {
  size_t count = size_t(int64_t(sampleRate) * std::max(durationMs, 0) / 1000);
  // At 48000 Hz the fade is 240 samples; a 4 ms tone of 192 samples fades over 96 at each end.
  size_t fade = std::min<size_t>(count / 2, size_t(sampleRate / 200));  // 5 ms
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) {
    double gain = 1.0;
    if (i < fade) gain = double(i) / fade;
    // Near the end the fade-out replaces the fade-in gain.
    if (count - 1 - i < fade) gain = double(count - 1 - i) / fade;
    samples[i] = int16_t(
        std::lround(amplitude * gain * std::sin(2 * std::numbers::pi * frequencyHz * i / sampleRate)));
  }
  return samples;
}

bool beep(int frequencyHz, int durationMs) {
  if (frequencyHz < 37 || frequencyHz > 32767 || durationMs < 0) return false;
  // A rate above twice the highest tone keeps every allowed frequency clean.
  constexpr int kToneRate = 48000;
  // Frequencies above 23999 Hz are played at 23999 Hz.
  auto samples = makeTone(std::min(frequencyHz, kToneRate / 2 - 1), durationMs, kToneRate);
  auto channel = Mixer::instance().openChannel(defaultOutputDevice().id, WaveFormat{kToneRate, 16, 1});
  if (!channel) return false;
  std::promise<void> played;
  channel->write({reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * 2});
  // The callback's argument is ignored: any report of the mark ends the wait.
  channel->mark([&played](bool) { played.set_value(); });
  played.get_future().wait();
  return true;
}

void installBeepOutput() {
  core::setBeepOutput(
      [](uint32_t frequencyHz, uint32_t durationMs) { beep(int(frequencyHz), int(durationMs)); });
}

}  // namespace audio
