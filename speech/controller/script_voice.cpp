// The script's VOICE line: selects the voice named on it, in any letter case, as the user would
// in the voice box, and applies it to the engine in use.
#include "shell/form1.h"

void Form1::ScriptVoice(const QString& name) {
  const auto count = std::min<size_t>(size_t(std::max<int16_t>(VoiceCount, 0)), Voices.size());
  for (size_t i = 0; i < count; ++i) {
    if (name.compare(Voices[i].Name, Qt::CaseInsensitive) != 0) continue;
    // With the lock raised the voice box only records the choice in SelectedVoice.
    {
      EventLock lock(*this);
      ComboVoci->setListIndex(static_cast<int>(i));
    }
    ImpostaVoce(SelectedVoice);
    return;
  }
}
