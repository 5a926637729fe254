// What the voices and engines need of the window around them: the controls they fill and read
// (the voice box and its flag, the output and format boxes, the three sliders, the option menus of
// the voices) and the few things a chosen voice or engine changes elsewhere on the window.
// The main window's WindowVoiceView implements it; all on the UI thread.
#pragma once

#include <QString>

#include "support/event_lock.h"
#include "voices/voice_info.h"

namespace forms {
class Form;
class CheckBox;
class ComboBox;
class MenuItem;
class PictureBox;
}  // namespace forms
namespace sapi {
class SpVoice;
}
namespace sapi4 {
class EngineControl;
}
namespace voices {
class Knob;
}
class SpeechController;

// The option menu items that belong to the voices.
enum class VoiceMenu {
  OlderEngine,             // the older engine control is the engine in use
  MainEngine,              // the main voice's engine is
  Verbose,                 // a changed slider value is spoken
  ConfigureIndependently,  // each voice keeps its own volume, speed and pitch
  AutoSelectFormat,        // a chosen voice brings its preferred audio format
  SpeakCountryToo,         // a chosen voice introduces itself with its country
  QuotedTextVoice,         // quoted passages are spoken with their own voice
  AlwaysMaxVolume,         // audio files are saved at full volume
  QuickSelect,             // the editor's pop-up menu, whose first entries list the voices
};

enum class VoiceSlider { Volume, Speed, Pitch };

class VoiceView {
 public:
  virtual ~VoiceView() = default;

  // The window the controls are on: the quick-select menus are made on it, the quoted-text
  // dialog shows over it.
  virtual forms::Form& voiceWindow() = 0;
  virtual forms::ComboBox& voiceBox() = 0;  // one entry per voice of the table, in table order
  virtual forms::PictureBox& voiceFlag() = 0;
  // The hidden picture of flag `flag` (voice_language.h numbers them).
  virtual const forms::PictureBox& flagPicture(int flag) = 0;
  virtual forms::ComboBox& audioOutputBox() = 0;  // entry k is the main voice's audio output k
  virtual forms::ComboBox& audioFormatBox() = 0;  // item data of an entry is its format type
  virtual voices::Knob& slider(VoiceSlider which) = 0;
  // nullptr while the menu item is not built.
  virtual forms::MenuItem* voiceMenu(VoiceMenu which) = 0;
  virtual forms::CheckBox& trackingBox() = 0;

  // The voice choice and the speak commands are enabled only while there are voices.
  virtual void enableVoiceControls(bool on) = 0;
  // The engine in use changed: what only the main voice's engine offers is shown, or hidden.
  virtual void engineChosen(bool olderEngine) = 0;
  // The voice chosen in the voice box, shown on the status line at once.
  virtual void showChosenVoice(const QString& entry) = 0;
  // A voice was applied: the companions follow it (and may give it a picture set).
  virtual void voiceApplied(VoiceInfo& voice) = 0;
  // A voice chosen from the quick-select menus goes into the document as a "#VOICE" line.
  virtual void insertVoiceTagLine() = 0;
  // Tells the user of a voice that cannot speak: on the status line, or once on stderr in a run
  // without a window.
  virtual void reportVoiceProblem(const QString& message) = 0;

  // Held (EventLock) while the program itself changes a control, so that the change handlers
  // see no user made it.
  virtual ControlEvents& controlEvents() = 0;

  // The speech controller the engines speak for, and its tick, at once or as soon as may be.
  virtual SpeechController& speech() = 0;
  virtual void tickNow() = 0;
  virtual void kick() = 0;

  // A new engine object: the window hears its events from now on.
  virtual void listenToMainVoice(sapi::SpVoice& voice) = 0;
  virtual void listenToOlderEngine(sapi4::EngineControl& engine) = 0;
};
