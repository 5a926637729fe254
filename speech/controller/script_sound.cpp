#include "controller/script_sound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "kel_path_manager.h"
#include "mp3_encoder.h"

ScriptSound ScriptSound::prepare(const QString& argument) {
  KelPathManager paths;
  QString path;
  QString ignored;
  paths.GetPathAndArguments(argument, path, ignored);
  if (!paths.ExistPath(path)) return {};
  if (paths.GetExtension(path).toLower() != QLatin1String(".mp3")) return {path, QString()};
  if (!Mp3Encoder::IsPresent()) return {};

  // A unique name in the temporary folder: two programs, or a read-only sound folder, never clash.
  QTemporaryFile temp(QDir::temp().filePath(
      QStringLiteral("temp_%1_XXXXXX.wav").arg(paths.RemoveExtension(paths.GetFileName(path)))));
  temp.setAutoRemove(false);
  if (!temp.open()) return {};
  ScriptSound sound{temp.fileName(), temp.fileName()};
  temp.close();
  if (!Mp3Encoder::Decode(path, sound.tempWav) || QFileInfo(sound.tempWav).size() == 0) {
    sound.removeTemporary();
    return {};
  }
  return sound;
}

void ScriptSound::removeTemporary() {
  if (tempWav.isEmpty()) return;
  QFile::remove(tempWav);
  tempWav.clear();
}
