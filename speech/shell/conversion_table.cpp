/*
 * Reads "from=to" replacement rules from a table file's bytes and applies them in order to a text,
 * each rule working on what the rules before it left. ParseRules splits each line at its first
 * "=", and ApplyRules rebuilds the text once for each rule that matches.
 */
#include "shell/conversion_table.h"

#include "shell/text_file_lines.h"

#include <QFile>

namespace ConversionTable {

std::vector<Rule> ParseRules(const QByteArray& bytes) {
  std::vector<Rule> rules;
  for (const QString& line : TextFileLines::FromAnsiBytes(bytes)) {
    const qsizetype equals = line.indexOf(u'=');
    // -1 (no "=") and 0 (a leading "=") are both skipped, so `from` is never empty; "a=b=c" gives
    // from "a" and to "b=c".
    if (equals <= 0) continue;
    rules.push_back({line.left(equals), line.mid(equals + 1)});
  }
  return rules;
}

void ApplyRules(QString& text, const std::vector<Rule>& rules) {
  for (const Rule& rule : rules) {
    // Built piece by piece, so a book with many matches stays linear.
    qsizetype at = text.indexOf(rule.from, 0, Qt::CaseInsensitive);
    // A rule without a match leaves the text as it is, with no copy made.
    if (at < 0) continue;
    QString converted;
    converted.reserve(text.size());
    qsizetype from = 0;
    do {
      converted += QStringView(text).mid(from, at - from);
      converted += rule.to;
      // The search resumes after the match in the old text, so the inserted text is never searched
      // again: rule "a=aa" turns "aa" into "aaaa".
      from = at + rule.from.size();
    } while ((at = text.indexOf(rule.from, from, Qt::CaseInsensitive)) >= 0);
    converted += QStringView(text).mid(from);
    text = converted;
  }
}

void ApplyTableFile(QString& text, const QString& path) {
  QFile file(path);
  // A file that cannot be opened leaves the text unchanged.
  if (!file.open(QIODevice::ReadOnly)) return;
  ApplyRules(text, ParseRules(file.readAll()));
}

}  // namespace ConversionTable
