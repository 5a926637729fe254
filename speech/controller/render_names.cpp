#include "controller/render_names.h"

#include <limits>

namespace RenderNames {

bool splitSizeForChoice(int index, int32_t& size) {
  // About 5, 10, 20 and 30 minutes of speech; the last choice never fills a part by itself.
  constexpr int32_t kSizes[] = {0, 5000, 10000, 20000, 30000, std::numeric_limits<int32_t>::max()};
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
  return QStringLiteral("%1_").arg(partNumber, 3, 10, QLatin1Char('0')) + fileName;
}

QString abortedMp3Name(const QString& path) {
  if (path.right(3).compare(QStringLiteral("mp3"), Qt::CaseInsensitive) == 0)
    return path.left(path.size() - 3) + QStringLiteral("wav");
  return path + QStringLiteral(".wav");
}

}  // namespace RenderNames
