// The speech program's command line, taken apart: which document to open and what to do with it.
//
//   (no argument at all)       Empty: reopen the last document when that option is on
//   path                       Open
//   /play path                 Play: open, minimise, read aloud
//   /mp3 path [output]         Render to MP3 (output: the document path without its extension)
//   /wav path [output]         Render to WAV
//   anything else              None
// Switches match in any letter case. "/hidden" counts only as a whole argument (Linux paths hold
// "/"); it may stand anywhere, each occurrence is dropped, and it hides the main window.
#pragma once

#include <QString>
#include <QStringList>

struct CommandLineRequest {
  enum class Kind { Empty, None, Open, Play, Render };
  Kind kind = Kind::Empty;
  bool hidden = false;
  QString documentPath;  // blanks around it removed
  QString outputBase;    // Render: where the audio goes (the extension is settled by the render)
  bool renderAsWav = false;

  // Render: the audio file, `outputBase` with the format's extension unless it has it already.
  QString outputFile() const;
};

// `arguments` as the platform hands them over, without the program's own path.
CommandLineRequest parseCommandLine(const QStringList& arguments);

// Whether both paths name one existing file, whatever the spelling: "./a", "dir/../a", a link.
bool isSameFile(const QString& first, const QString& second);
