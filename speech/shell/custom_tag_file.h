// The custom tag list "CustomTAG.TXT": text snippets for the editor's Insert custom TAG menu,
// optionally grouped under "[Name]" lines into at most ten named submenus.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace CustomTagFile {

inline constexpr int kMaxGroups = 10;

struct Item {
  QString caption;  // the line without surrounding spaces
  QString text;     // the line as read: what is inserted
  bool operator==(const Item&) const = default;
};

struct Group {
  QString name;
  std::vector<Item> items;
  bool operator==(const Group&) const = default;
};

struct Contents {
  std::vector<Item> ungrouped;  // items before the first group line
  std::vector<Group> groups;
};

// Lines shorter than two characters after trimming spaces are skipped; a line that begins with
// "[" and ends with "]" starts a group; reading stops at an eleventh group line.
Contents Parse(const QByteArray& bytes);

}  // namespace CustomTagFile
