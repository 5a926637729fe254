// Whole lines put into the editor at the caret's line: keyword lines, dropped or recorded sounds'
// "#PLAY" lines, and the "#VOICE" line of the quick voice selection.
#pragma once

#include <QString>

class Text;

// Inserts whole lines (ending in CR LF) at the start of the caret line; the caret goes to the
// end of the last inserted line and the editor takes the focus.
void InsertLineAtCaret(Text& editor, const QString& text);
// Inserts "#VOICE <name>" at the caret line, or replaces the "#VOICE" line there.
void InsertVoiceLine(Text& editor, const QString& voiceName);
// The "#PLAY" line of a sound file, quoted.
QString PlayLine(const QString& path);
