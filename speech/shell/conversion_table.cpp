#include "shell/conversion_table.h"

#include <core/text_codec.h>

#include <QFile>

namespace ConversionTable {

namespace {

// Splits at CR LF or a lone CR; a lone LF is part of its line.
std::vector<QString> splitLines(const QString& text) {
  std::vector<QString> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r') continue;
    lines.push_back(text.mid(start, i - start));
    if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.mid(start));
  return lines;
}

}  // namespace

std::vector<Rule> ParseRules(const QByteArray& bytes) {
  std::vector<Rule> rules;
  const QString text = core::fromAnsi(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  for (const QString& line : splitLines(text)) {
    const qsizetype equals = line.indexOf(u'=');
    if (equals <= 0) continue;
    rules.push_back({line.left(equals), line.mid(equals + 1)});
  }
  return rules;
}

void ApplyRules(QString& text, const std::vector<Rule>& rules) {
  for (const Rule& rule : rules) {
    // Built piece by piece, so a book with many matches stays linear.
    qsizetype at = text.indexOf(rule.from, 0, Qt::CaseInsensitive);
    if (at < 0) continue;
    QString converted;
    converted.reserve(text.size());
    qsizetype from = 0;
    do {
      converted += QStringView(text).mid(from, at - from);
      converted += rule.to;
      from = at + rule.from.size();
    } while ((at = text.indexOf(rule.from, from, Qt::CaseInsensitive)) >= 0);
    converted += QStringView(text).mid(from);
    text = converted;
  }
}

void ApplyTableFile(QString& text, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  ApplyRules(text, ParseRules(file.readAll()));
}

}  // namespace ConversionTable
