// What the main window shows for each state of the speech controller: the status word, the lamp,
// the captions of the Speak and Pause/Resume buttons, and whether the window is visible.
#pragma once

#include <cstdint>

enum class DisplayStateId : int32_t { Ready = 0, Saving = 1, Paused = 2, Speaking = 3, Recognizing = 4 };

enum class StatusLamp { Off, Green, Red };

struct DisplayStateLook {
  DisplayStateId state;
  const char* statusText;  // shown as it stands, whatever the interface language
  bool windowVisible;
  StatusLamp lamp;
  const char* speakCaption;  // translated each time it is set
  const char* pauseResumeCaption;
  bool unlocksEditor;  // only the ready state gives the editor back
};

inline constexpr DisplayStateLook kDisplayStateLooks[] = {
    {DisplayStateId::Ready, "Ready", true, StatusLamp::Off, "&Speak", "Pa&use", true},
    {DisplayStateId::Saving, "Saving To File", false, StatusLamp::Green, "&Stop", "Pa&use", false},
    {DisplayStateId::Paused, "Paused", true, StatusLamp::Off, "&Stop", "Res&ume", false},
    {DisplayStateId::Speaking, "Reproducing", true, StatusLamp::Green, "&Stop", "Pa&use", false},
    {DisplayStateId::Recognizing, "Recognizing", true, StatusLamp::Red, "&Stop", "Pa&use", false},
};

inline constexpr const DisplayStateLook& lookOf(DisplayStateId state) {
  return kDisplayStateLooks[static_cast<int32_t>(state)];
}
