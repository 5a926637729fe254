/*
 * Builds the voice table from the engine in use and the text shown for each voice. readSapi5Voices
 * turns each voice token's attributes into one record, normalized as VoiceInfo's field comments
 * describe. readSapi4Voices asks the older engine control for engines 1 through its count. Both
 * stop at kMaxVoices records, and voiceBoxEntryText gives the entry text that the voice box shows
 * and that selectVoiceByName also matches against.
 */
#include "voices/voice_table.h"

namespace voices {

std::vector<VoiceInfo> readSapi5Voices(const std::vector<sapi::SpObjectToken>& tokens) {
  std::vector<VoiceInfo> table;
  for (const sapi::SpObjectToken& token : tokens) {
    // Voices past the cap are dropped, so the table's indexes fit the 16-bit voice numbers.
    if (int(table.size()) >= kMaxVoices) break;
    VoiceInfo v;
    v.Gender = token.GetAttribute("Gender").value_or(QString()).toUpper();
    v.Vendor = token.GetAttribute("Vendor").value_or(QString());
    v.Language = token.GetAttribute("Language").value_or(QString());
    v.Description = token.GetDescription(0);
    v.Name = token.GetAttribute("Name").value_or(QString());
    if (qsizetype comma = v.Vendor.indexOf(','); comma >= 0) v.Vendor.truncate(comma);
    v.Name.replace('_', ' ');
    v.Language = v.Language.toLower();
    // The language is lowered first and then cut at the first semicolon, so "409;9" becomes "409".
    if (qsizetype semicolon = v.Language.indexOf(';'); semicolon >= 0) v.Language.truncate(semicolon);
    table.push_back(std::move(v));
  }
  return table;
}

std::vector<VoiceInfo> readSapi4Voices(sapi4::EngineControl* control) {
  std::vector<VoiceInfo> table;
  if (!control) return table;
  // A count that cannot be read counts as zero engines, so the table comes out empty.
  const int count = std::min(control->engineCount().value_or(0), kMaxVoices);
  for (int i = 1; i <= count; ++i) {
    VoiceInfo v;
    if (auto info = control->engineInfo(i)) {
      // Any gender value other than the female constant is recorded as "MALE".
      v.Gender = info->gender == sapi4::kGenderFemale ? "FEMALE" : "MALE";
      v.Vendor = QString::fromStdString(info->manufacturer);
      v.EngineValue = QString::number(info->sampleRate);
      v.Language = QString::number(info->languageId);
      v.Description = QString::fromStdString(info->modeName);
      v.Name = QString::fromStdString(info->speakerName);
      // The shorter of the two texts becomes the Name: mode "Mary" and speaker "Mary, US English"
      // end up as Name "Mary" and Description "Mary, US English".
      if (v.Description.size() < v.Name.size()) std::swap(v.Description, v.Name);
    }
    table.push_back(std::move(v));
  }
  return table;
}

QString voiceBoxEntryText(const VoiceInfo& voice, bool sapi4) {
  if (sapi4) return voice.Name + " " + voice.Vendor;
  // An empty vendor counts as contained in every non-empty name, and nothing in an empty one.
  if (!voice.Name.isEmpty() && voice.Name.contains(voice.Vendor)) return voice.Name;
  // A name that does not contain the vendor gets the vendor in front, joined by one blank.
  return voice.Vendor + " " + voice.Name;
}

}  // namespace voices
