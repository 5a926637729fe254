// The system clipboard's text as the editor takes and gives it. UI thread only.
#pragma once

#include <QString>

// The clipboard's text with CR LF line ends; "" when it holds no text or another program holds it.
QString ClipboardText();
// Replaces what the clipboard holds with `text`.
void PutOnClipboard(const QString& text);
