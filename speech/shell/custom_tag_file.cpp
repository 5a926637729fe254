/*
 * Splits the custom tag file into items that belong to no group and into up to kMaxGroups named
 * groups; each item keeps its trimmed caption and the line as read, which is what gets inserted.
 */
#include "shell/custom_tag_file.h"

#include "documents/text_file_lines.h"

namespace CustomTagFile {

Contents Parse(const QByteArray& bytes) {
  Contents contents;
  for (const QString& line : TextFileLines::FromAnsiBytes(bytes)) {
    const QString caption = TextFileLines::TrimSpaces(line);
    // The length test uses the trimmed line, but the group test uses the raw line: "[]" starts a
    // group with an empty name, while " [A]" is an ordinary item.
    if (caption.size() <= 1) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      // An eleventh group line ends the parse, and every line after it is dropped.
      if (contents.groups.size() == kMaxGroups) break;
      contents.groups.push_back({line.mid(1, line.size() - 2), {}});
      continue;
    }
    auto& items = contents.groups.empty() ? contents.ungrouped : contents.groups.back().items;
    items.push_back({caption, line});
  }
  return contents;
}

}  // namespace CustomTagFile
