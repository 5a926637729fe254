// The script's VOICE line: selects the voice named on it, in any letter case, by its name or as
// the voice box shows it, and applies it to the engine in use. A name no voice has is reported.
#include "multi_lang.h"
#include "shell/form1.h"
#include "voices/voice_table.h"

void Form1::ScriptVoice(const QString& name) {
  const auto count = std::min<size_t>(size_t(std::max<int16_t>(VoiceCount, 0)), Voices.size());
  const bool sapi4 = SpeechEngine == kEngineSapi4;
  for (size_t i = 0; i < count; ++i) {
    if (name.compare(Voices[i].Name, Qt::CaseInsensitive) != 0 &&
        name.compare(voices::voiceBoxEntryText(Voices[i], sapi4), Qt::CaseInsensitive) != 0)
      continue;
    // With the lock raised the voice box only records the choice in SelectedVoice.
    {
      EventLock lock(controlEvents_);
      ComboVoci->setListIndex(static_cast<int>(i));
    }
    ImpostaVoce(SelectedVoice);
    return;
  }
  if (name.isEmpty()) return;
  const QString message = QStringLiteral("#VOICE ") + name + QStringLiteral(": ") +
                          MultiLang::TranslateText(QStringLiteral("no installed voice has this name"));
  ReportScriptProblem(message);
}
