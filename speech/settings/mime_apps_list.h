// The desktop's list of the user's openers, mimeapps.list ($XDG_CONFIG_HOME, by default
// ~/.config): its "[Default Applications]" say which entry opens a MIME type, its
// "[Added Associations]" add entries to a type's "Open With" list. Only the lines changed here
// are touched; the rest of the file (other types, comments, other sections) stays as it was.
#pragma once

#include <QString>
#include <QStringList>

class MimeAppsList {
 public:
  static constexpr char kDefaults[] = "Default Applications";
  static constexpr char kAdded[] = "Added Associations";

  // The user's list; a missing file reads as an empty list.
  static QString userListPath();
  explicit MimeAppsList(QString path);

  // The desktop entries of `mimeType` in `section`, in their order.
  QStringList entries(const QString& section, const QString& mimeType) const;
  // Sets them; an empty list removes the line, and a section left without lines goes too.
  void setEntries(const QString& section, const QString& mimeType, const QStringList& entries);

  // Writes the file when something changed (a list left empty removes it); false when it could
  // not be written.
  bool save() const;

 private:
  // The line of the section's header, -1 when missing; `end` gets the line after its last.
  int sectionAt(const QString& section, int& end) const;
  int keyLineAt(const QString& section, const QString& mimeType) const;

  QString path_;
  QStringList lines_;
  bool changed_ = false;
};
