// The script's VOICE line selects a voice through the voice box, which is not on the window yet;
// until it is, the line does nothing, as a line naming no installed voice does.
#include "shell/form1.h"

void Form1::ScriptVoice(const QString&) {}
