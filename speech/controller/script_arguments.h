// The arguments of the script's action keywords, read the way the actions need them. These parts
// need no window, so the main window's actions and the tests share them.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ScriptArguments {

// The number at the start of `text` (blanks before it skipped, "." as decimal point, reading stops
// at the first character that cannot continue it); 0 when there is none.
double leadingNumber(const QString& text);

// Whether `text` starts with a number as leadingNumber() reads it (blanks before it allowed).
bool hasLeadingNumber(const QString& text);

// The seconds of a WAIT line: the number rounded half to even; 0 (do nothing) below 1; anything
// above 30 waits 60 seconds.
int16_t waitSeconds(const QString& text);

struct TimedRecognition {
  int32_t timeoutSeconds = 0;
  QStringList keywords;  // each word as written, blanks kept
};

// "seconds,word,word..." after RECOGNIZE_WITH_TIMEOUT; false (do nothing) without a number before
// a comma.
bool timedRecognition(const QString& rest, TimedRecognition& out);

// The words after RECOGNIZE, split at every comma.
QStringList recognitionWords(const QString& rest);

// A path of a PLAY, PLAYOVER, OPEN or EXECUTE line: a relative one names a file beside the document
// that holds the script (in `documentFolder`) when there is one there, else in the current folder.
QString locatedBesideDocument(const QString& path, const QString& documentFolder);

// An EXECUTE line's argument taken apart: the program or document, looked up as above, and its
// arguments, split at blanks outside double quotes. Nothing in it is read as shell syntax.
struct ProgramCall {
  QString path;
  QStringList arguments;
};
ProgramCall programCall(const QString& argument, const QString& documentFolder);

}  // namespace ScriptArguments
