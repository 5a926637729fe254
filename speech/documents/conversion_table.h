// Conversion tables (*.tab): replacement rules "from=to" that adapt a text to the voices before it
// is spoken or rendered. One rule a line; a line ends at CR LF, LF or a lone CR. Lines that are
// empty, hold no "=" or begin with "=" are comments. Nothing is trimmed.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "support/editor_capacity.h"

namespace ConversionTable {

struct Rule {
  QString from;  // never empty
  QString to;
  bool operator==(const Rule&) const = default;
};

// The rules of a table file's bytes (ANSI), in file order.
std::vector<Rule> ParseRules(const QByteArray& bytes);

enum class Outcome {
  Applied,
  TooLong,  // a rule would have made the text longer than `largest`: the text is as it was
};

// Applies the rules in order, each to the text the ones before it left. A rule replaces every
// occurrence of `from`, found left to right without regard to letter case; the inserted text is
// not searched again by the same rule. Rules that grow the text could double it again and again,
// so the whole table is given up before a rule would make it longer than `largest` characters.
Outcome ApplyRules(QString& text, const std::vector<Rule>& rules, qsizetype largest = kLargestEditorText);

// Reads and applies the table file at `path`; a missing or unreadable file changes nothing. A
// table given up for the text's length is reported in a message box.
Outcome ApplyTableFile(QString& text, const QString& path, qsizetype largest = kLargestEditorText);

}  // namespace ConversionTable
