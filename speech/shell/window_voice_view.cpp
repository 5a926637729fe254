// The main window as the voices see it: each control or command reached on the window.
#include "shell/window_voice_view.h"

#include "shell/form1.h"
#include "voices/voice_language.h"

namespace {

// Entries of the editor's pop-up menu that only the main voice's engine can carry out.
const char* const kSapi5OnlyMenus[] = {"menuPlaySoundFile",
                                       "menuRecognitionSample",
                                       "menuRecognitionWithTimeoutSample",
                                       "menuTAGValidityOnlyForCurrentLine",
                                       "menuInsertSpecialTAG",
                                       "menuCallRoutineSample"};

}  // namespace

forms::Form& WindowVoiceView::voiceWindow() {
  return window_;
}

// Voice problems share the script's reporting: they show on the status line once the window has
// been seen, else each distinct message goes to stderr once per run.
void WindowVoiceView::reportVoiceProblem(const QString& message) {
  window_.scriptActions().ReportScriptProblem(message);
}

forms::ComboBox& WindowVoiceView::voiceBox() {
  return *window_.controls().ComboVoci;
}

forms::PictureBox& WindowVoiceView::voiceFlag() {
  return *window_.controls().ImageBandiera;
}

// No bounds check: `flag` must index one of the banners built for the window.
const forms::PictureBox& WindowVoiceView::flagPicture(int flag) {
  return *window_.controls().ImageBanner[size_t(flag)];
}

forms::ComboBox& WindowVoiceView::audioOutputBox() {
  return *window_.controls().ComboAudioOutput;
}

forms::ComboBox& WindowVoiceView::audioFormatBox() {
  return *window_.controls().ComboAudioFormat;
}

// Any value other than Volume or Speed falls through to the pitch knob, so a knob is always
// returned.
voices::Knob& WindowVoiceView::slider(VoiceSlider which) {
  switch (which) {
    case VoiceSlider::Volume:
      return *window_.VolumeKnob;
    case VoiceSlider::Speed:
      return *window_.SpeedKnob;
    case VoiceSlider::Pitch:
      break;
  }
  return *window_.PitchKnob;
}

// nullptr only for a value outside the cases listed; the items returned may themselves be null if
// never built.
forms::MenuItem* WindowVoiceView::voiceMenu(VoiceMenu which) {
  switch (which) {
    case VoiceMenu::OlderEngine:
      return window_.controls().menuSAPI4;
    case VoiceMenu::MainEngine:
      return window_.controls().menuSAPI5;
    case VoiceMenu::Verbose:
      return window_.controls().menuVerbose;
    case VoiceMenu::ConfigureIndependently:
      return window_.controls().menuConfigureVoicesIndependently;
    case VoiceMenu::AutoSelectFormat:
      return window_.controls().menuAutoSelectAudioFormat;
    case VoiceMenu::SpeakCountryToo:
      return window_.controls().menuOnVoiceSelectSpeakCountryToo;
    case VoiceMenu::QuotedTextVoice:
      return window_.controls().menuCustomizeVoiceInQuotedText;
    case VoiceMenu::AlwaysMaxVolume:
      return window_.controls().menuAlwaysSaveAudioWithMaxVolume;
    case VoiceMenu::QuickSelect:
      return window_.controls().MenuQuickVoiceSelect;
  }
  return nullptr;
}

forms::CheckBox& WindowVoiceView::trackingBox() {
  return *window_.controls().CheckTracking;
}

// All six controls are dereferenced, so the knobs and frames must exist before the voices enable
// or disable them.
void WindowVoiceView::enableVoiceControls(bool on) {
  for (forms::Control* control : std::initializer_list<forms::Control*>{
           window_.controls().FrameSubVoiceSelect, window_.VolumeKnob->frame, window_.SpeedKnob->frame,
           window_.PitchKnob->frame, window_.controls().FrameSpeech, window_.controls().FrameCommandEx})
    control->setEnabled(on);
}

// Items are looked up by name on the window; any that is absent is skipped. Calling this with
// false makes the listed items visible again.
void WindowVoiceView::engineChosen(bool olderEngine) {
  // Choosing the older engine checks the first split choice again.
  if (olderEngine && !window_.controls().menuSplitSize.empty() &&
      window_.controls().menuSplitSize[0]->onClick)
    window_.controls().menuSplitSize[0]->onClick();
  if (window_.controls().menuAddInitialAndFinalSilence)
    window_.controls().menuAddInitialAndFinalSilence->setEnabled(!olderEngine);
  for (const char* name : kSapi5OnlyMenus)
    if (auto* item = window_.find<forms::MenuItem>(name)) item->setVisible(!olderEngine);
}

// repaint paints panel 2 immediately rather than waiting for the event loop.
void WindowVoiceView::showChosenVoice(const QString& entry) {
  window_.controls().StatusBar[2]->setCaption(entry);
  window_.controls().StatusBar[2]->widget()->repaint();
}

// The companions get the gender as a flag, derived by isFemale, together with the voice's language
// and picture index.
void WindowVoiceView::voiceApplied(VoiceInfo& voice) {
  window_.companions().voiceApplied(isFemale(voice), voice.Language, voice.PictureIndex);
}

void WindowVoiceView::insertVoiceTagLine() {
  window_.InsertVoiceTagLine();
}

void WindowVoiceView::kick() {
  window_.run().kick();
}

ControlEvents& WindowVoiceView::controlEvents() {
  return window_.controlEvents();
}

SpeechController& WindowVoiceView::speech() {
  return *window_.Speech;
}

// Runs the speech timer's handler at once, apart from its own timing.
void WindowVoiceView::tickNow() {
  window_.TimerSpeech_Timer();
}

// Connections use the window as context and end with it. Unlike the window's own wiring, the
// stream number is passed on to Voice_Word, while position and length are narrowed to int32_t.
void WindowVoiceView::listenToMainVoice(sapi::SpVoice& voice) {
  QObject::connect(&voice, &sapi::SpVoice::Word, &window_, [this](long stream, qint64, long position, long length) {
    window_.Voice_Word(stream, static_cast<int32_t>(position), static_cast<int32_t>(length));
  });
  QObject::connect(&voice, &sapi::SpVoice::EndStream, &window_,
                   [this](long, qint64) { window_.Voice_EndStream(); });
  QObject::connect(&voice, &sapi::SpVoice::AudioLevel, &window_, [this](long, qint64, long level) {
    window_.companions().character().Voice_AudioLevel(static_cast<int32_t>(level));
  });
}

// Only the mouth height of a visual event is passed to the character.
void WindowVoiceView::listenToOlderEngine(sapi4::EngineControl& engine) {
  QObject::connect(&engine, &sapi4::EngineControl::AudioStop, &window_, [this] { window_.DSS_AudioStop(); });
  QObject::connect(&engine, &sapi4::EngineControl::Visual, &window_, [this](const sapi4::VisualInfo& info) {
    window_.companions().character().DSS_Visual(info.mouthHeight);
  });
}
