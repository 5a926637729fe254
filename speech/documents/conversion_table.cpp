/*
 * Parses conversion table rules and applies them in order to a text, each rule rewriting the
 * result of the ones before. ApplyRules counts a rule's matches before building anything, and it
 * gives up the whole table when growth would pass the limit. The caller's text changes only after
 * every rule has run. ApplyTableFile adds reading the file and the warning box.
 */
#include "documents/conversion_table.h"

#include "documents/text_file_lines.h"

#include <forms/dialogs.h>

#include <QFile>

#include "support/multi_lang.h"

namespace ConversionTable {

namespace {

// Built piece by piece, so a book with many matches stays linear.
QString Replaced(const QString& text, const Rule& rule) {
  QString converted;
  converted.reserve(text.size());
  qsizetype from = 0;
  qsizetype at;
  while ((at = text.indexOf(rule.from, from, Qt::CaseInsensitive)) >= 0) {
    converted += QStringView(text).mid(from, at - from);
    converted += rule.to;
    from = at + rule.from.size();
  }
  converted += QStringView(text).mid(from);
  return converted;
}

}  // namespace

std::vector<Rule> ParseRules(const QByteArray& bytes) {
  std::vector<Rule> rules;
  for (const QString& line : TextFileLines::FromAnsiBytes(bytes)) {
    const qsizetype equals = line.indexOf(u'=');
    // An index of 0 (a leading '=') or -1 (no '=') skips the line, which keeps from non-empty.
    if (equals <= 0) continue;
    rules.push_back({line.left(equals), line.mid(equals + 1)});
  }
  return rules;
}

Outcome ApplyRules(QString& text, const std::vector<Rule>& rules, qsizetype largest) {
  QString converted = text;
  for (const Rule& rule : rules) {
    qsizetype matches = 0;
    for (qsizetype at = 0; (at = converted.indexOf(rule.from, at, Qt::CaseInsensitive)) >= 0;
         at += rule.from.size()) {
      ++matches;
    }
    if (matches == 0) continue;
    // Measured before it is built, so a runaway table costs no memory.
    const qsizetype growth = rule.to.size() - rule.from.size();
    // Dividing rather than multiplying cannot overflow: with largest 100, size 90 and growth 3,
    // more than 3 matches is refused.
    if (growth > 0 && matches > (largest - converted.size()) / growth) return Outcome::TooLong;
    converted = Replaced(converted, rule);
  }
  text = std::move(converted);
  return Outcome::Applied;
}

Outcome ApplyTableFile(QString& text, const QString& path, qsizetype largest) {
  QFile file(path);
  // An unopenable file counts as applied and leaves the text unchanged.
  if (!file.open(QIODevice::ReadOnly)) return Outcome::Applied;
  const Outcome outcome = ApplyRules(text, ParseRules(file.readAll()), largest);
  if (outcome == Outcome::TooLong) {
    forms::msgBox(
        MultiLang::TranslateText(QStringLiteral("The conversion table would make the text longer than the "
                                                "editor can hold; the text was left as it was.")) +
            QStringLiteral("\r\n") + path,
        forms::kMbOkOnly | forms::kMbIconExclamation, MultiLang::TranslateText(QStringLiteral("Orabel")));
  }
  return outcome;
}

}  // namespace ConversionTable
