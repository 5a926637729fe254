/*
 * Builds the names and spoken texts of a render to audio files, and tells which files in a folder
 * belong to a render of a given title. The recognizers match the whole file name, ignoring case,
 * against a pattern built around the escaped title.
 */
#include "controller/render_names.h"

#include <QRegularExpression>
#include <limits>

namespace RenderNames {

bool splitSizeForChoice(int index, int32_t& size) {
  // About 5, 10, 20 and 30 minutes of speech; the last choice never fills a part by itself.
  constexpr int32_t kSizes[] = {0, 5000, 10000, 20000, 30000, std::numeric_limits<int32_t>::max()};
  // An index outside 0..5 returns false and leaves `size` as the caller had it.
  if (index < 0 || index >= int(std::size(kSizes))) return false;
  size = kSizes[index];
  return true;
}

QString announcement(int32_t partNumber, const QString& title, bool numberFirst) {
  const QString number = QString::number(partNumber);
  return numberFirst ? number + QStringLiteral(", ") + title + QStringLiteral(".")
                     : title + QStringLiteral(", ") + number + QStringLiteral(".");
}

QString partFileName(int32_t partNumber, const QString& fileName) {
  // Width 3 pads with zeros but never cuts: part 7 gives "007_", part 1234 gives "1234_".
  return QStringLiteral("%1_").arg(partNumber, 3, 10, QLatin1Char('0')) + fileName;
}

QString abortedMp3Name(const QString& path) {
  // Only the last three characters are compared: "talk.MP3" gives "talk.wav", and "talk.ogg" gives
  // "talk.ogg.wav".
  if (path.right(3).compare(QStringLiteral("mp3"), Qt::CaseInsensitive) == 0)
    return path.left(path.size() - 3) + QStringLiteral("wav");
  return path + QStringLiteral(".wav");
}

QString temporaryPrefix(const QString& partName) {
  return QStringLiteral("orabel_temp_") + partName + QStringLiteral("_");
}

namespace {

bool matchesWhole(const QString& pattern, const QString& fileName) {
  // The anchored pattern must cover the whole name, not just a piece of it.
  const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern),
                                      QRegularExpression::CaseInsensitiveOption);
  return expression.match(fileName).hasMatch();
}

}  // namespace

bool isPartOf(const QString& fileName, const QString& title) {
  // Escaping lets dots or brackets in the title match only themselves, so "001_a.b.mp3" fits the
  // title "a.b" but not "a_b".
  return matchesWhole(QStringLiteral("[0-9]{3,}_") + QRegularExpression::escape(title) +
                          QStringLiteral("( \\([0-9]+\\))?\\.(wav|mp3)"),
                      fileName);
}

bool isTemporaryOf(const QString& fileName, const QString& title) {
  // The engine's file, a finished part waiting for its encoder and the encoder's own file; the older
  // engine's line file.
  return matchesWhole(QStringLiteral("orabel_(SAPI4_)?temp_([0-9]{3,}_)?") +
                          QRegularExpression::escape(title) + QStringLiteral("_[A-Za-z0-9]{6}\\.(wav|mp3)"),
                      fileName);
}

}  // namespace RenderNames
