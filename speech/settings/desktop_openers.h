// The desktop's choice of opener for the document types, kept while the verbs' entries come and
// go. The entries are offered in each type's "Open With" list (the user's mimeapps.list), but an
// entry that acts on the file (speaks it, writes a WAV or MP3 beside it) is never left the
// default. GIO takes the first installed entry of a type's added associations before the openers
// it finds through the type's aliases and parent types, so the opener it resolved before is put
// ahead of the entries (and taken back with them); where a type has no opener at all, the acting
// entries are not offered for it. No default is ever written, so what xdg-mime reports stays too.
// These functions touch only files and outside tools: they may run on any thread.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace DesktopOpeners {

// The document types' MIME types.
QStringList mimeTypes();

// What GIO opens each type with now (`gio mime TYPE`), "" where it names none or one of the
// program's own entries (names starting with `ownPrefix`), or where `gio` is missing.
QMap<QString, QString> openersNow(const QString& ownPrefix);

// Removes from the user's list every line the program added: its entries, the openers it put
// ahead of them, and any of the `acting` entries made a default.
void takeBack(const QString& ownPrefix, const QStringList& acting);

// Offers `entries` (desktop entry names, in the order of the window's boxes) for every type, after
// takeBack; `acting` are the entries that may never be a type's default; `openers` is what
// openersNow answered after takeBack, with no entry of the program installed.
void offer(const QStringList& entries, const QStringList& acting, const QMap<QString, QString>& openers);

}  // namespace DesktopOpeners
