#include "encoder/mp3_encoder_progress.h"

#include <QList>
#include <QRegularExpression>

namespace Mp3Encoder {

std::optional<int> LastProgressPercent(const QByteArray& output) {
  // Frames done, "/", frames in all (blank before the total is known), then "(NN%)|".
  static const QRegularExpression progressLine(QStringLiteral(R"(^\s*\d+/\s*\d*\s*\(\s*(\d{1,3})%\)\|)"));
  // A line ends at CR (progress) or LF (messages); the last piece may still be being written.
  QList<QByteArray> lines = output.split('\n');
  QList<QByteArray> pieces;
  for (const QByteArray& line : lines) pieces += line.split('\r');
  for (qsizetype i = pieces.size() - 2; i >= 0; --i) {
    const QRegularExpressionMatch match = progressLine.match(QString::fromLatin1(pieces[i]));
    if (!match.hasMatch()) continue;
    const int percent = match.captured(1).toInt();
    if (percent <= 100) return percent;
  }
  return std::nullopt;
}

}  // namespace Mp3Encoder
