// The script's VOICE line: selects the voice named on it, in any letter case, by its name or as
// the voice box shows it, and applies it to the engine in use. A name no voice has is reported.
#include "multi_lang.h"
#include "shell/form1.h"

void Form1::ScriptVoice(const QString& name) {
  if (voices_.selectVoiceByName(name) || name.isEmpty()) return;
  const QString message = QStringLiteral("#VOICE ") + name + QStringLiteral(": ") +
                          MultiLang::TranslateText(QStringLiteral("no installed voice has this name"));
  ReportScriptProblem(message);
}
