// The ready-made scripts that Insert KEYWORD offers, line by line, as the script interpreter
// reads them (four spaces per indentation level).
#pragma once

#include <QStringList>

namespace SampleScripts {

QStringList Recognition();
QStringList CallRoutine();
QStringList RandomSentences();
QStringList RecognitionWithTimeout();

// The lines joined, each ending in CR LF, as InsertLineAtCaret takes them.
QString AsInsertedText(const QStringList& lines);

}  // namespace SampleScripts
