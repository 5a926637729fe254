#include "shell/form1.h"

// The quoted-text voice is built with the voices and engines; until then its menu item is never
// checked and no text is wrapped.
void Form1::WrapQuotedText(QString&) {}
