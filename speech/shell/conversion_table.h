// Conversion tables (*.tab): replacement rules "from=to" that adapt a text to the voices before it
// is spoken or rendered. One rule a line; a line ends at CR LF or a lone CR. Lines that are empty,
// hold no "=" or begin with "=" are comments. Nothing is trimmed.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace ConversionTable {

struct Rule {
  QString from;  // never empty
  QString to;
  bool operator==(const Rule&) const = default;
};

// The rules of a table file's bytes (ANSI), in file order.
std::vector<Rule> ParseRules(const QByteArray& bytes);

// Applies the rules in order, each to the text the ones before it left. A rule replaces every
// occurrence of `from`, found left to right without regard to letter case; the inserted text is
// not searched again by the same rule.
void ApplyRules(QString& text, const std::vector<Rule>& rules);

// Reads and applies the table file at `path`; a missing or unreadable file changes nothing.
void ApplyTableFile(QString& text, const QString& path);

}  // namespace ConversionTable
