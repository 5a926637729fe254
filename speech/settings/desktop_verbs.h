// The desktop's side of the window's OK: every verb's entry written or removed, the user's list of
// openers changed to match, and the folder's MIME cache rebuilt, as one change. It runs outside
// tools (gio, update-desktop-database), so the window runs it on a thread of its own.
#pragma once

#include <QString>
#include <vector>

#include "settings/desktop_verb_entries.h"

namespace DesktopVerbs {

struct Verb {
  QString keyName;
  QString menuText;       // already translated
  QString programSwitch;  // "" for none
  DesktopVerbEntries::Offer offer;
  bool wanted;
};

// Runs on any thread; `program` is the program the entries start.
void apply(const QString& program, const std::vector<Verb>& verbs);

}  // namespace DesktopVerbs
