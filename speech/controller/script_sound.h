// The sound file named by a PLAY or PLAYOVER line: a WAV file is played as it stands; an MP3 file
// is first decoded by the outside encoder into a temporary WAV, which is removed after playing.
#pragma once

#include <QString>

struct ScriptSound {
  QString playPath;  // the WAV to play; "" when the line does nothing
  QString tempWav;   // the decoded temporary file, "" when the file is played directly

  // `argument`: the text after the keyword, a path (quotes allowed) and ignored arguments.
  static ScriptSound prepare(const QString& argument);
  // Removes the temporary WAV, if any; safe to call twice.
  void removeTemporary();
};
