// The voices and engines: the main voice, the voice for sounds over speech and the older engine
// control; which of the engines speaks; the voice table of that engine with the chosen voice; the
// volume, speed and pitch; the audio output and format; and the quoted-text voice. It is the
// speech controller's engines and render voices, and the quoted-text dialog's owner. It reaches
// its controls and the rest of the window only through its VoiceView. All on the UI thread.
#pragma once

#include <sapi/voice.h>
#include <sapi4/engine_control.h>

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "controller/controller_ports.h"
#include "voices/form_quoted_text_options.h"
#include "voices/voice_info.h"
#include "voices/voice_view.h"
#include "voices/voices_state.h"

namespace forms {
class MenuItem;
}

class VoiceEngines : public SpeechEnginesPort, public RenderVoicesPort, public QuotedVoiceOwner {
 public:
  explicit VoiceEngines(VoiceView& view);
  ~VoiceEngines() override;
  VoiceEngines(const VoiceEngines&) = delete;
  VoiceEngines& operator=(const VoiceEngines&) = delete;

  // Hooks the voice controls' events and the voices' option menus to their handlers, and makes
  // the quick-select language menus (once the window has built the controls).
  void wireControls();

  // ---- Engines ---------------------------------------------------------------------------------
  // Where the older engine control comes from; by default the machine's.
  void setOlderEngineFactory(sapi4::EngineControlFactory factory);
  // Makes the main voice with `mainVoiceFactory` (the default voice when it is empty), the voice
  // for sounds over speech and the older engine; false when the main voice cannot be made.
  bool makeEngines(const std::function<std::unique_ptr<sapi::SpVoice>()>& mainVoiceFactory);
  // The older engine control could be made at start-up.
  bool olderEngineAvailable() const;
  // Has the window hear the engines' events (after start-up made them, or a test replaced them).
  void connectEngineEvents();
  sapi::SpVoice* mainVoice() const;
  sapi::SpVoice* playOverVoice() const;
  bool olderEngineSpeaking() const;
  // The main voice has at least one sound output.
  bool hasAudioOutputs() const;
  // No voice applied yet and no format chosen for either engine (start-up).
  void resetChoices();

  // ---- The voice table and the chosen voice ----------------------------------------------------
  // The voice table of the engine in use, and the quick-select menus made from it.
  void EnumerateVoices();
  int16_t voiceCount() const;
  const std::vector<VoiceInfo>& voiceTable() const;
  // Lets `change` set what each voice keeps of its own (the remembered per-voice settings).
  void updateEachVoice(const std::function<void(VoiceInfo&)>& change);
  // The voice number the voice box chose last.
  int16_t selectedVoice() const;
  // The voice record of the selected voice; nullptr while the table has no such voice.
  const VoiceInfo* selectedVoiceInfo() const;
  // Fills the voice box from the table, under the event lock.
  void fillVoiceBox();
  // Fills the voice box from the table after an engine switch and selects the remembered voice.
  void ReloadVoiceList();
  // The voice remembered for the engine in use (from the settings or its last choice).
  int16_t rememberedVoice() const;
  int16_t rememberedVoice(bool olderEngine) const;
  void rememberVoices(int16_t olderEngine, int16_t mainEngine);
  // Selects the voice named `name`, in any letter case, by its name or as the voice box shows it,
  // and applies it; false when no voice has that name.
  bool selectVoiceByName(const QString& name);
  void ComboVoci_Click();
  bool IsVoiceUsable(int16_t index);
  // Applies a voice to the engine in use; callers keep the voice box's list index equal to it.
  void ImpostaVoce(int16_t In_NumVoce);
  // Applies the voice chosen in the voice box.
  void applySelectedVoice();
  void ShowVoiceLanguage();
  void ImageBandiera_DblClick();
  void menuOnVoiceSelectSpeakCountryToo_Click();
  // A voice item of the quick-select menus: `menu` is the language (0..18), `index` the item.
  void QuickVoiceItem_Click(int menu, int index);

  // ---- The engine in use -----------------------------------------------------------------------
  void menuSAPI4_Click();
  void menuSAPI5_Click();

  // ---- Volume, speed and pitch -----------------------------------------------------------------
  uint8_t currentVolume() const;
  int16_t currentSpeed() const;
  int16_t currentPitch() const;
  void SetVolume(uint8_t volume);
  void SetSpeed(int16_t speed);
  void SetPitch(int16_t pitch);
  uint8_t VolumeFromKnob() const;
  int16_t SpeedFromKnob() const;
  int16_t PitchFromKnob() const;
  void PictureVolumeButton_KeyDown(int& KeyCode, int& Shift);
  void PictureSpeedButton_KeyDown(int& KeyCode, int& Shift);
  void PicturePitchButton_KeyDown(int& KeyCode, int& Shift);
  void PictureVolumeButton_DblClick();
  void PictureSpeedButton_DblClick();
  void PicturePitchButton_DblClick();
  void menuVerbose_Click();
  void menuConfigureVoicesIndependently_Click();

  // ---- Audio output and format -----------------------------------------------------------------
  // Puts a format type on the main voice's output, whichever engine is in use.
  void SetOutputFormatType(int16_t type);
  // Selects the format entry of the main voice's present format, under the event lock.
  void SelectOutputFormatEntry();
  void ComboAudioFormat_Click();
  void ComboAudioOutput_Click();
  void menuAutoSelectAudioFormat_Click();
  // Start-up fills the two boxes with these: the main voice's outputs, and the PCM formats.
  void ListAudioOutputs();
  void ListAudioFormats();
  // The format box entry chosen for an engine; -1 none.
  int16_t formatEntry(bool olderEngine) const;
  void rememberFormatEntry(bool olderEngine, int16_t entry);

  // ---- The quoted-text voice -------------------------------------------------------------------
  uint8_t IsVoiceDifferentForQuotedTextEnabled() const override;
  int16_t GetVoicesCount() const override;
  QString GetVoiceName(int16_t In_VoiceIndex) const override;
  int16_t GetVoiceSelectedForQuoted() const override;
  int16_t GetSpeedForQuoted() const override;
  int16_t GetPitchForQuoted() const override;
  void SetVoiceParametersForQuotedText(uint8_t FlagEnable, int16_t Index, int16_t Speed,
                                       int16_t Pitch) override;
  void speakSample(const QString& text) override;
  bool verbose() const override;
  void menuCustomizeVoiceInQuotedText_Click();

  // ---- SpeechEnginesPort -----------------------------------------------------------------------
  SpeakingEngine speakingEngine() const override;
  long speakOnMainVoice(const QString& text, long flags) override;
  long speakOnMainVoiceAndWait(const QString& text, long flags, const std::function<bool()>& giveUp) override;
  void expectOnMainVoice(const std::vector<sapi::ExpectedSpeak>& calls) override;
  void speakOnOlderEngine(const QString& text) override;
  void PurgeSpeech() override;
  bool WrapQuotedText(QString& text) override;
  int32_t sliderPitch() const override;
  void pauseEngines() override;
  void resumeEngines() override;
  long engineRunningState() const override;
  bool mainVoiceDone() const override;
  bool playOverVoiceDone() const override;
  FailedStream takeFailedStream() override;

  // ---- RenderVoicesPort ------------------------------------------------------------------------
  sapi::SpVoice* renderVoice() override;
  bool usesSapi4() const override;
  sapi4::EngineControl* sapi4Engine() override;
  void restoreAudioOutput() override;
  void setRenderVolume(int32_t volume) override;
  void setRenderSpeed(int32_t speed) override;
  void setRenderPitch(int32_t pitch) override;
  VoiceProsody knobProsody() override;
  VoiceProsody selectedVoiceProsody() override;
  int32_t sapi4VolumeMax() override;

 protected:
  // Tests start the object in the state a case needs: their access class derives from it.
  VoicesState& variables() { return vars_; }

 private:
  void buildQuickSelectMenus();
  void fillQuickSelectMenus();
  void applySapi4Voice(int16_t index);
  void applySapi5Voice(int16_t index);
  void stopSpeechNow();
  void applyVolumeToEngine(uint8_t volume);
  void applySpeedToEngine(int16_t speed);
  void applyPitchToEngine(int16_t pitch);
  // The record of the selected voice, nullptr while the table has no such voice.
  VoiceInfo* selectedVoiceRecord();
  bool menuChecked(VoiceMenu which);
  // The quoted-text voice can speak; one warning when it cannot.
  bool quotedVoiceSpeaks();
  bool olderEngineInUse() const;
  int16_t& formatEntryOfEngineInUse();

  VoiceView& view_;
  VoicesState vars_;
  // The editor's pop-up menu lists the voices by language: 19 menus, each with its item array.
  std::vector<forms::MenuItem*> languageMenus_;
};
