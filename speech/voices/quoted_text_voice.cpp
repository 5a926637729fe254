// The quoted-text voice on the main window: its settings as the dialog reads and sets them, the
// menu item that opens the dialog, and the wrapping of quoted passages before they are spoken.
#include <QPointer>

#include "owned_dialog.h"
#include "shell/form1.h"
#include "voices/form_quoted_text_options.h"
#include "voices/quoted_text.h"

bool Form1::WrapQuotedText(QString& text) {
  if (!menuCustomizeVoiceInQuotedText->checked()) return false;
  // A remembered voice that is no longer installed has no name to put in the tags.
  if (QuotedVoiceIndex < 0 || QuotedVoiceIndex >= VoiceCount) return false;
  const voices::QuotedVoice voice{Voices[size_t(QuotedVoiceIndex)].Name, QuotedVoiceSpeed, QuotedVoicePitch};
  return voices::wrapQuotedText(text, voice);
}

uint8_t Form1::IsVoiceDifferentForQuotedTextEnabled() const {
  return menuCustomizeVoiceInQuotedText->checked() ? 1 : 0;
}

int16_t Form1::GetVoicesCount() const {
  return VoiceCount;
}

QString Form1::GetVoiceName(int16_t In_VoiceIndex) const {
  if (In_VoiceIndex < 0 || In_VoiceIndex >= VoiceCount) return {};
  return Voices[size_t(In_VoiceIndex)].Name;
}

QString Form1::voiceBoxEntry(int16_t index) const {
  return ComboVoci->list(index);
}

void Form1::speakSample(const QString& text) {
  Speech->PlayTTS(text);
}

bool Form1::verbose() const {
  return menuVerbose && menuVerbose->checked();
}

int16_t Form1::GetVoiceSelectedForQuoted() const {
  return QuotedVoiceIndex;
}

int16_t Form1::GetSpeedForQuoted() const {
  return QuotedVoiceSpeed;
}

int16_t Form1::GetPitchForQuoted() const {
  return QuotedVoicePitch;
}

void Form1::SetVoiceParametersForQuotedText(uint8_t FlagEnable, int16_t Index, int16_t Speed, int16_t Pitch) {
  QuotedVoiceIndex = Index;
  QuotedVoiceSpeed = Speed;
  QuotedVoicePitch = Pitch;
  if (FlagEnable == 1) {
    menuCustomizeVoiceInQuotedText->setChecked(true);
    CheckTracking->setValue(0);
    CheckTracking->setEnabled(false);
  } else {
    menuCustomizeVoiceInQuotedText->setChecked(false);
    CheckTracking->setEnabled(true);
  }
}

void Form1::menuCustomizeVoiceInQuotedText_Click() {
  // Loaded afresh each time, so it reads the settings again; the window owns it while it shows.
  QPointer<FormQuotedTextOptions> dialog = new FormQuotedTextOptions(*this);
  OwnedDialog::ShowModal(*dialog, this);
  delete dialog;
}
