// The beep seam: a tone of a frequency for a duration, returning when it has sounded. The real
// beeper plays through whatever the audio layer installs with setBeepOutput; tests use FakeBeeper.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace core {

class Beeper {
 public:
  virtual ~Beeper() = default;
  virtual void beep(uint32_t frequencyHz, uint32_t durationMs) = 0;
};

class SystemBeeper : public Beeper {
 public:
  // Plays through the installed output; without one it keeps the time the tone would take.
  void beep(uint32_t frequencyHz, uint32_t durationMs) override;
};

class FakeBeeper : public Beeper {
 public:
  struct Tone {
    uint32_t frequencyHz;
    uint32_t durationMs;
    bool operator==(const Tone&) const = default;
  };
  void beep(uint32_t frequencyHz, uint32_t durationMs) override {
    tones.push_back({frequencyHz, durationMs});
  }
  std::vector<Tone> tones;
};

// The audio layer installs its tone player here (an empty function removes it). The player blocks
// until the tone has sounded.
void setBeepOutput(std::function<void(uint32_t frequencyHz, uint32_t durationMs)> output);

Beeper& beeper();
// Installs `replacement` (not owned; nullptr restores the system beeper); returns the previous one.
Beeper* setBeeper(Beeper* replacement);

}  // namespace core
