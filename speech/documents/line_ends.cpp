/*
 * Converts line ends between outside text and the editor's CR LF. ToEditor makes them uniform on
 * the way in, Detect notes the file's own style, and FromEditor writes the text back in that
 * style.
 */
#include "documents/line_ends.h"

namespace LineEnds {

QString ToEditor(const QString& text) {
  qsizetype bare = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n') ++bare;
    // Counts every LF, including one after a CR, plus each lone CR; the count is used only to
    // decide whether to copy and to size the output.
    if (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) ++bare;
  }
  // Zero means the text has no line end at all, so it is returned as it stands.
  if (bare == 0) return text;

  QString out;
  out.reserve(text.size() + bare);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') {
      out += c;
      continue;
    }
    out += QLatin1String("\r\n");
    // A CR LF pair is skipped as one unit, so "a", CR, "b" and "a", CR LF, "b" both give "a", CR
    // LF, "b".
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
  }
  return out;
}

Style Detect(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n') return Style::Lf;
    if (text[i] == u'\r') return i + 1 < text.size() && text[i + 1] == u'\n' ? Style::CrLf : Style::Cr;
  }
  return Style::Lf;
}

QString FromEditor(const QString& text, Style style) {
  if (style == Style::CrLf) return text;
  QString out = text;
  // Only pairs are rewritten; a lone CR or LF left in editor text stays as it is.
  out.replace(QLatin1String("\r\n"), style == Style::Lf ? QLatin1String("\n") : QLatin1String("\r"));
  return out;
}

}  // namespace LineEnds
