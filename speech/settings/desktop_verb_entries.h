// The Linux desktop's side of the Explorer verbs: file managers read desktop entries, not the
// registry. Each verb is one entry in the user's applications folder ($XDG_DATA_HOME/applications,
// by default ~/.local/share/applications) with the command line program, switch, file. Only the
// opener's entry names the document types' MIME types itself; the others are offered through the
// user's list of openers (desktop_openers.h), so that no desktop takes them for a default. After
// a change the folder's MIME cache is rebuilt with update-desktop-database when it is installed.
#pragma once

#include <QString>

namespace DesktopVerbEntries {

// The MIME types of the documents the verbs are offered for (.txt .doc .htm .html .rtf .pdf).
inline constexpr char kMimeTypes[] =
    "text/plain;application/msword;text/html;application/rtf;text/rtf;application/pdf;";

// The user's applications folder.
QString folder();
// The entry of a verb: its key name in lower case, blanks made "-", with ".desktop".
QString entryPath(const QString& verbKeyName);
// Its file name, as the desktop's lists name it.
QString entryName(const QString& verbKeyName);
// The prefix every entry name of the program starts with.
inline constexpr char kEntryPrefix[] = "orabel-";
bool exists(const QString& verbKeyName);

// How an entry is offered: as an opener of the document types, or only on the user's list.
enum class Offer { AsOpener, Listed };

// The entry's text: the menu text as its name, the program and the switch ("" for none) before
// the file on its command line.
QString entryText(const QString& menuText, const QString& program, const QString& programSwitch, Offer offer);

// Writes (or rewrites) the verb's entry; false when it could not be written.
bool write(const QString& verbKeyName, const QString& menuText, const QString& program,
           const QString& programSwitch, Offer offer);
// Removes the verb's entry and nothing else; true when it is gone.
bool remove(const QString& verbKeyName);
// Rebuilds the folder's MIME cache, so file managers see the change at once.
void refreshMimeCache();

}  // namespace DesktopVerbEntries
