#include "forms/access_keys.h"

namespace forms {
namespace {

// Where the marker of the access key stands, or -1.
qsizetype markerAt(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] != u'&') return i;
    ++i;  // "&&" is a plain "&"
  }
  return -1;
}

}  // namespace

QChar accessKeyOf(const QString& caption) {
  const qsizetype at = markerAt(caption);
  return at < 0 ? QChar() : caption[at + 1].toLower();
}

QString withoutAccessKey(const QString& caption) {
  const qsizetype at = markerAt(caption);
  return at < 0 ? caption : QString(caption).remove(at, 1);
}

}  // namespace forms
