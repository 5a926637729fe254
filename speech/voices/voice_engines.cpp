// The engine objects of the voices: making them at start-up, handing their events to the window,
// and what the rest of the program reads of them and of the voice table.
#include "voices/voice_engines.h"

#include <sapi4/flite_engine_control.h>

namespace {

// The main voice's loudness notices, which move the talking character's mouth.
constexpr int kAudioLevelInterest = 512;

}  // namespace

VoiceEngines::VoiceEngines(VoiceView& view) : view_(view) {}

VoiceEngines::~VoiceEngines() = default;

// makeEngines falls back to the flite factory only when none is set, so this must be called before
// makeEngines to take effect.
void VoiceEngines::setOlderEngineFactory(sapi4::EngineControlFactory factory) {
  vars_.DSSFactory = std::move(factory);
}

// ReportedFailedStream is reset before the null check. When the main voice factory returns
// nullptr, the function returns false without making the play-over voice or the older engine. A
// missing older engine does not fail start-up; Sapi4Available records it.
bool VoiceEngines::makeEngines(const std::function<std::unique_ptr<sapi::SpVoice>()>& mainVoiceFactory) {
  vars_.Voice = mainVoiceFactory ? mainVoiceFactory() : std::make_unique<sapi::SpVoice>();
  vars_.ReportedFailedStream = 0;
  if (!vars_.Voice) return false;
  vars_.PlayOverVoice = std::make_unique<sapi::SpVoice>();
  // SVPOver priority lets this voice's sounds play over the main voice rather than wait behind it.
  vars_.PlayOverVoice->setPriority(sapi::SVPOver);
  if (!vars_.DSSFactory) vars_.DSSFactory = sapi4::fliteEngineControlFactory();
  vars_.DSS = vars_.DSSFactory();
  vars_.Sapi4Available = vars_.DSS != nullptr;
  // The interest is OR'd in, so interests the voice already had are kept.
  vars_.Voice->setEventInterests(vars_.Voice->EventInterests() | kAudioLevelInterest);
  connectEngineEvents();
  return true;
}

bool VoiceEngines::olderEngineAvailable() const {
  return vars_.Sapi4Available;
}

// Each engine is hooked only if it exists. This can be called again after a test swaps in other
// engines.
void VoiceEngines::connectEngineEvents() {
  if (vars_.Voice) view_.listenToMainVoice(*vars_.Voice);
  if (vars_.DSS) view_.listenToOlderEngine(*vars_.DSS);
}

sapi::SpVoice* VoiceEngines::mainVoice() const {
  return vars_.Voice.get();
}

sapi::SpVoice* VoiceEngines::playOverVoice() const {
  return vars_.PlayOverVoice.get();
}

bool VoiceEngines::olderEngineSpeaking() const {
  return vars_.DSS && vars_.DSS->status() == sapi4::kStatusSpeaking;
}

bool VoiceEngines::hasAudioOutputs() const {
  return vars_.Voice && !vars_.Voice->GetAudioOutputs().empty();
}

void VoiceEngines::resetChoices() {
  vars_.AppliedVoice = -1;
  vars_.AudioFormatIndexSapi4 = -1;
  vars_.AudioFormatIndexSapi5 = -1;
}

// The engine in use comes from the SpeechEngine setting, not from whether the older engine exists.
bool VoiceEngines::olderEngineInUse() const {
  return vars_.SpeechEngine == kEngineSapi4;
}

int16_t VoiceEngines::voiceCount() const {
  return vars_.VoiceCount;
}

const std::vector<VoiceInfo>& VoiceEngines::voiceTable() const {
  return vars_.Voices;
}

void VoiceEngines::updateEachVoice(const std::function<void(VoiceInfo&)>& change) {
  for (VoiceInfo& voice : vars_.Voices) change(voice);
}

int16_t VoiceEngines::selectedVoice() const {
  return vars_.SelectedVoice;
}

// SelectedVoice can be -1 or beyond the table after a reload, so both ends are checked before
// indexing.
const VoiceInfo* VoiceEngines::selectedVoiceInfo() const {
  if (vars_.SelectedVoice < 0 || static_cast<size_t>(vars_.SelectedVoice) >= vars_.Voices.size())
    return nullptr;
  return &vars_.Voices[static_cast<size_t>(vars_.SelectedVoice)];
}

int16_t VoiceEngines::rememberedVoice() const {
  return rememberedVoice(olderEngineInUse());
}

int16_t VoiceEngines::rememberedVoice(bool olderEngine) const {
  return olderEngine ? vars_.SelectedVoiceSapi4 : vars_.SelectedVoiceSapi5;
}

void VoiceEngines::rememberVoices(int16_t olderEngine, int16_t mainEngine) {
  vars_.SelectedVoiceSapi4 = olderEngine;
  vars_.SelectedVoiceSapi5 = mainEngine;
}

uint8_t VoiceEngines::currentVolume() const {
  return vars_.CurrentVolume;
}

int16_t VoiceEngines::currentSpeed() const {
  return vars_.CurrentSpeed;
}

int16_t VoiceEngines::currentPitch() const {
  return vars_.CurrentPitch;
}

int16_t VoiceEngines::formatEntry(bool olderEngine) const {
  return olderEngine ? vars_.AudioFormatIndexSapi4 : vars_.AudioFormatIndexSapi5;
}

void VoiceEngines::rememberFormatEntry(bool olderEngine, int16_t entry) {
  (olderEngine ? vars_.AudioFormatIndexSapi4 : vars_.AudioFormatIndexSapi5) = entry;
}

// The field is chosen when this is called. A reference kept across an engine switch still names
// the old engine's field.
int16_t& VoiceEngines::formatEntryOfEngineInUse() {
  return olderEngineInUse() ? vars_.AudioFormatIndexSapi4 : vars_.AudioFormatIndexSapi5;
}
