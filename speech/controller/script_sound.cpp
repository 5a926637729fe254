/*
 * Resolves the path after a PLAY or PLAYOVER keyword beside the document folder and checks that it
 * exists and is a regular file. A non-MP3 file is returned to be played as it stands. An MP3 is
 * decoded into a temporary WAV whose name is kept, and the caller later removes it through
 * removeTemporary. Any failure returns an empty play path with the reason.
 */
#include "controller/script_sound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "controller/script_arguments.h"
#include "documents/document_import.h"
#include "encoder/mp3_encoder.h"
#include "settings/kel_path_manager.h"
#include "support/multi_lang.h"

namespace {

// An empty playPath is what marks the line as doing nothing; `problem` carries the reason.
ScriptSound nothingToPlay(const QString& why) {
  return {QString(), QString(), why};
}

ScriptSound nothingToPlay(const char* why) {
  return nothingToPlay(QString::fromUtf8(why));
}

}  // namespace

ScriptSound ScriptSound::prepare(const QString& argument, const QString& documentFolder) {
  KelPathManager paths;
  QString named;
  QString ignored;
  paths.GetPathAndArguments(argument, named, ignored);
  const QString path = ScriptArguments::locatedBesideDocument(named, documentFolder);
  if (!paths.ExistPath(path)) return nothingToPlay(MultiLang::Translatable("no such sound file"));
  // A device or pipe would never end or never start, for the player and the decoder alike.
  if (const QString notRegular = DocumentImport::NotRegularFileReason(path); !notRegular.isEmpty())
    return nothingToPlay(notRegular);
  if (paths.GetExtension(path).toLower() != QLatin1String(".mp3")) return {path, QString(), QString()};
  if (!Mp3Encoder::IsPresent())
    return nothingToPlay(MultiLang::Translatable("an MP3 sound needs the lame package to be decoded"));

  // A unique name in the temporary folder: two programs, or a read-only sound folder, never clash.
  QTemporaryFile temp(QDir::temp().filePath(
      QStringLiteral("temp_%1_XXXXXX.wav").arg(paths.RemoveExtension(paths.GetFileName(path)))));
  // The decoded file must outlive this QTemporaryFile object, so it is not deleted on destruction.
  temp.setAutoRemove(false);
  if (!temp.open()) return nothingToPlay(MultiLang::Translatable("no temporary file for the decoded sound"));
  // Both fields name the decoded file, so removeTemporary knows what to delete.
  ScriptSound sound{temp.fileName(), temp.fileName(), QString()};
  temp.close();
  // An empty decoded file also counts as failure, and its temporary is deleted before returning.
  if (!Mp3Encoder::Decode(path, sound.tempWav) || QFileInfo(sound.tempWav).size() == 0) {
    sound.removeTemporary();
    return nothingToPlay(MultiLang::Translatable("the MP3 sound could not be decoded"));
  }
  return sound;
}

void ScriptSound::removeTemporary() {
  if (tempWav.isEmpty()) return;
  QFile::remove(tempWav);
  // Clearing the name makes a second call do nothing.
  tempWav.clear();
}
