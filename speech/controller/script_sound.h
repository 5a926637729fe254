// The sound file named by a PLAY or PLAYOVER line: a WAV file is played as it stands; an MP3 file
// is first decoded by the outside encoder into a temporary WAV, which is removed after playing.
#pragma once

#include <QString>

struct ScriptSound {
  QString playPath;  // the WAV to play; "" when the line does nothing
  QString tempWav;   // the decoded temporary file, "" when the file is played directly
  QString problem;   // why the line does nothing, when it does nothing

  // `argument`: the text after the keyword, a path (quotes allowed) and ignored arguments. A
  // relative path names a sound beside the document that holds the script (in `documentFolder`),
  // else in the current folder.
  static ScriptSound prepare(const QString& argument, const QString& documentFolder);
  // Removes the temporary WAV, if any; safe to call twice.
  void removeTemporary();
};
