/*
 * Reads the argument text of script keyword lines as numbers, word lists and paths. leadingNumber
 * is the shared reader: hasLeadingNumber tests the same start, and waitSeconds and
 * timedRecognition round its result to the nearest integer (halves to even under the default
 * rounding mode) before bounding it. Paths are looked up beside the document before an EXECUTE
 * line's arguments are split.
 */
#include "controller/script_arguments.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

#include "settings/kel_path_manager.h"

namespace ScriptArguments {

bool hasLeadingNumber(const QString& text) {
  // A sign alone or "." alone is not enough, because a digit must follow it: " -.5x" matches, and
  // "+." does not.
  static const QRegularExpression kNumber(QStringLiteral("^ *[+-]?([0-9]|\\.[0-9])"));
  return kNumber.match(text).hasMatch();
}

double leadingNumber(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
  const qsizetype start = i;
  auto digitAt = [&](qsizetype k) {
    return k < text.size() && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9');
  };
  if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) ++i;
  bool digits = false;
  while (digitAt(i)) ++i, digits = true;
  if (i < text.size() && text[i] == QLatin1Char('.')) {
    ++i;
    while (digitAt(i)) ++i, digits = true;
  }
  // A sign or a point with no digit reads as 0.
  if (!digits) return 0;
  qsizetype end = i;
  // The exponent counts only when digits follow it: "2e" and "2e+" read as 2, and "2e3x" reads as
  // 2000.
  if (i < text.size() && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e'))) {
    qsizetype k = i + 1;
    if (k < text.size() && (text[k] == QLatin1Char('+') || text[k] == QLatin1Char('-'))) ++k;
    if (digitAt(k)) {
      while (digitAt(k)) ++k;
      end = k;
    }
  }
  bool ok = false;
  const double value = text.mid(start, end - start).toDouble(&ok);
  // Overflowing input such as "1e999" gives infinity, which reads as 0.
  return ok && std::isfinite(value) ? value : 0;
}

int16_t waitSeconds(const QString& text) {
  // Compared before any narrowing, so a huge number still means the longest wait.
  const double n = std::nearbyint(leadingNumber(text));
  // For example, "0.4" gives 0 (no wait), "2.5" gives 2, "30" gives 30, and "31" gives 60.
  if (n < 1) return 0;
  if (n > 30) return 60;
  return static_cast<int16_t>(n);
}

bool timedRecognition(const QString& rest, TimedRecognition& out) {
  const qsizetype comma = rest.indexOf(QLatin1Char(','));
  // No comma, or a comma at the very start with no number before it, means the line does nothing.
  if (comma < 1) return false;
  const double seconds = std::nearbyint(leadingNumber(rest.left(comma)));
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  // The value is clamped before it is cast, because turning an out-of-range double into an int32_t
  // is undefined behaviour; a negative value stays negative.
  out.timeoutSeconds = static_cast<int32_t>(std::clamp(seconds, -kMax, kMax));
  out.keywords = rest.mid(comma + 1).split(QLatin1Char(','));
  return true;
}

QStringList recognitionWords(const QString& rest) {
  return rest.split(QLatin1Char(','));
}

QString locatedBesideDocument(const QString& path, const QString& documentFolder) {
  if (path.isEmpty() || QFileInfo(path).isAbsolute() || documentFolder.isEmpty()) return path;
  const QString beside = QDir(documentFolder).filePath(path);
  // When no file of that name is beside the document, the relative path is returned unchanged and
  // is resolved against the current folder.
  return QFileInfo::exists(beside) ? beside : path;
}

ProgramCall programCall(const QString& argument, const QString& documentFolder) {
  KelPathManager paths;
  ProgramCall call;
  QString arguments;
  paths.GetPathAndArguments(argument, call.path, arguments);
  call.path = locatedBesideDocument(call.path, documentFolder);
  paths.SplitPathArguments(arguments, call.arguments);
  return call;
}

}  // namespace ScriptArguments
