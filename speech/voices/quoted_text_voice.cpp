// The quoted-text voice: its settings as the dialog reads and sets them, the menu item that opens
// the dialog, and the wrapping of quoted passages before they are spoken.
#include <forms/controls.h>

#include <QPointer>

#include "controller/speech_controller.h"
#include "support/multi_lang.h"
#include "support/owned_dialog.h"
#include "voices/form_quoted_text_options.h"
#include "voices/quoted_text.h"
#include "voices/voice_engines.h"

bool VoiceEngines::WrapQuotedText(QString& text) {
  if (!menuChecked(VoiceMenu::QuotedTextVoice)) return false;
  // A remembered voice that is no longer installed has no name to put in the tags.
  if (vars_.QuotedVoiceIndex < 0 || vars_.QuotedVoiceIndex >= vars_.VoiceCount) return false;
  // Quoted passages of a voice that cannot speak are spoken by the main voice, not dropped.
  if (!quotedVoiceSpeaks()) return false;
  const voices::QuotedVoice voice{vars_.Voices[size_t(vars_.QuotedVoiceIndex)].Name, vars_.QuotedVoiceSpeed,
                                  vars_.QuotedVoicePitch};
  return voices::wrapQuotedText(text, voice);
}

bool VoiceEngines::quotedVoiceSpeaks() {
  if (vars_.QuotedVoiceChecked == vars_.QuotedVoiceIndex) return vars_.QuotedVoiceSpeaks;
  vars_.QuotedVoiceChecked = vars_.QuotedVoiceIndex;
  const auto tokens = vars_.Voice ? vars_.Voice->GetVoices() : std::vector<sapi::SpObjectToken>();
  const auto index = size_t(vars_.QuotedVoiceIndex);
  vars_.QuotedVoiceSpeaks = index < tokens.size() && vars_.Voice->CanSpeakWith(tokens[index]);
  if (!vars_.QuotedVoiceSpeaks)
    view_.reportVoiceProblem(vars_.Voices[index].Name + QStringLiteral(": ") +
                             MultiLang::TranslateText(QStringLiteral(
                                 "the speech engine cannot set this voice; quoted text is read by the main voice")));
  return vars_.QuotedVoiceSpeaks;
}

uint8_t VoiceEngines::IsVoiceDifferentForQuotedTextEnabled() const {
  return view_.voiceMenu(VoiceMenu::QuotedTextVoice)->checked() ? 1 : 0;
}

int16_t VoiceEngines::GetVoicesCount() const {
  return vars_.VoiceCount;
}

QString VoiceEngines::GetVoiceName(int16_t In_VoiceIndex) const {
  if (In_VoiceIndex < 0 || In_VoiceIndex >= vars_.VoiceCount) return {};
  return vars_.Voices[size_t(In_VoiceIndex)].Name;
}

void VoiceEngines::speakSample(const QString& text) {
  view_.speech().PlayTTS(text);
}

bool VoiceEngines::verbose() const {
  const forms::MenuItem* item = view_.voiceMenu(VoiceMenu::Verbose);
  return item && item->checked();
}

int16_t VoiceEngines::GetVoiceSelectedForQuoted() const {
  return vars_.QuotedVoiceIndex;
}

int16_t VoiceEngines::GetSpeedForQuoted() const {
  return vars_.QuotedVoiceSpeed;
}

int16_t VoiceEngines::GetPitchForQuoted() const {
  return vars_.QuotedVoicePitch;
}

void VoiceEngines::SetVoiceParametersForQuotedText(uint8_t FlagEnable, int16_t Index, int16_t Speed,
                                                   int16_t Pitch) {
  vars_.QuotedVoiceIndex = Index;
  vars_.QuotedVoiceSpeed = Speed;
  vars_.QuotedVoicePitch = Pitch;
  forms::MenuItem& menu = *view_.voiceMenu(VoiceMenu::QuotedTextVoice);
  if (FlagEnable == 1) {
    menu.setChecked(true);
    view_.trackingBox().setValue(0);
    view_.trackingBox().setEnabled(false);
  } else {
    menu.setChecked(false);
    view_.trackingBox().setEnabled(true);
  }
}

void VoiceEngines::menuCustomizeVoiceInQuotedText_Click() {
  // Loaded afresh each time, so it reads the settings again; the window owns it while it shows.
  QPointer<FormQuotedTextOptions> dialog = new FormQuotedTextOptions(*this);
  OwnedDialog::ShowModal(*dialog, &view_.voiceWindow());
  delete dialog;
}
