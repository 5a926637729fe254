/*
 * Turns the program's arguments into a CommandLineRequest, derives a render's audio file name, and
 * compares two paths by file identity. parseCommandLine drops every "/hidden" first, then chooses
 * the kind from the count of the remaining arguments and from the first one. outputFile and
 * isSameFile serve a render once it has been requested.
 */
#include "shell/command_line.h"

#include <sys/stat.h>

#include <QFile>

#include "settings/kel_path_manager.h"

CommandLineRequest parseCommandLine(const QStringList& arguments) {
  CommandLineRequest request;
  // Only a list with no arguments at all stays Empty; from here on, a shape that matches no case
  // stays None.
  if (arguments.isEmpty()) return request;
  request.kind = CommandLineRequest::Kind::None;

  QStringList args;
  for (const QString& argument : arguments) {
    if (argument.compare(QLatin1String("/hidden"), Qt::CaseInsensitive) == 0)
      request.hidden = true;
    else
      args.push_back(argument);
  }
  // With nothing but "/hidden" given, the result is None with hidden set.
  if (args.isEmpty()) return request;

  const QString first = args.front().toLower();
  // ["a.txt"] gives Open with "a.txt"; ["/PLAY", "a.txt"] gives Play, because `first` is
  // lower-cased.
  if (args.size() == 1 || (args.size() == 2 && first == QLatin1String("/play"))) {
    request.kind = args.size() == 1 ? CommandLineRequest::Kind::Open : CommandLineRequest::Kind::Play;
    request.documentPath = args.back().trimmed();
  } else if (args.size() <= 3 && (first == QLatin1String("/mp3") || first == QLatin1String("/wav"))) {
    request.kind = CommandLineRequest::Kind::Render;
    request.documentPath = args[1].trimmed();
    request.outputBase = args.size() == 3 ? args[2] : KelPathManager().RemoveExtension(request.documentPath);
    // The first argument is either "/mp3" or "/wav" here, so anything not ending in "mp3" means
    // WAV.
    request.renderAsWav = !first.endsWith(QLatin1String("mp3"));
  }
  return request;
}

QString CommandLineRequest::outputFile() const {
  const QString extension = renderAsWav ? QStringLiteral(".wav") : QStringLiteral(".mp3");
  // The extension is compared without letter case: "out.MP3" is kept for MP3, "out" becomes
  // "out.mp3", and "out.wav" becomes "out.wav.mp3".
  return KelPathManager().GetExtension(outputBase).toLower() == extension ? outputBase
                                                                          : outputBase + extension;
}

bool isSameFile(const QString& first, const QString& second) {
  struct stat a {};
  struct stat b {};
  // A failed stat, such as for an output that does not exist yet, gives false; otherwise the same
  // device and inode mean the same file.
  return ::stat(QFile::encodeName(first).constData(), &a) == 0 &&
         ::stat(QFile::encodeName(second).constData(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}
