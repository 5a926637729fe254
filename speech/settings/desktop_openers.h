// The desktop's choice of opener for the document types, kept while the verbs' entries come and
// go. The entries are offered in each type's "Open With" list (the user's mimeapps.list), but an
// entry that acts on the file (speaks it, writes a WAV or MP3 beside it) is never left the
// default: where the user had no default recorded, the opener the desktop used before is recorded
// as it, and taken back once no entry of the program is left.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace DesktopOpeners {

// The document types' MIME types.
QStringList mimeTypes();

// What the desktop opens each type with now (`xdg-mime query default`), the program's own entries
// (names starting with `ownPrefix`) left out; "" for none.
QMap<QString, QString> defaultsNow(const QString& ownPrefix);

// Offers `entries` (desktop entry names, in the order of the window's boxes) for every type; none
// takes them all back. `acting` are the entries that may never be a default; `before` is what
// defaultsNow answered before the entries changed.
void offer(const QString& ownPrefix, const QStringList& entries, const QStringList& acting,
           const QMap<QString, QString>& before);

}  // namespace DesktopOpeners
