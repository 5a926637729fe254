#include "settings/desktop_verbs.h"

#include <QStringList>
#include <algorithm>

#include "settings/desktop_openers.h"

namespace DesktopVerbs {

void apply(const QString& program, const std::vector<Verb>& verbs) {
  const QString ownPrefix = QString::fromLatin1(DesktopVerbEntries::kEntryPrefix);
  QStringList acting;
  for (const Verb& verb : verbs) {
    if (verb.offer == DesktopVerbEntries::Offer::Listed)
      acting << DesktopVerbEntries::entryName(verb.keyName);
    DesktopVerbEntries::remove(verb.keyName);
  }
  // The openers are asked with none of the program's entries in the way.
  DesktopOpeners::takeBack(ownPrefix, acting);
  // Only the acting entries need an opener to go first.
  const bool actingWanted = std::any_of(verbs.begin(), verbs.end(), [](const Verb& verb) {
    return verb.wanted && verb.offer == DesktopVerbEntries::Offer::Listed;
  });
  const QMap<QString, QString> openers =
      actingWanted ? DesktopOpeners::openersNow(ownPrefix) : QMap<QString, QString>();
  QStringList offered;
  for (const Verb& verb : verbs) {
    if (verb.wanted &&
        DesktopVerbEntries::write(verb.keyName, verb.menuText, program, verb.programSwitch, verb.offer))
      offered << DesktopVerbEntries::entryName(verb.keyName);
  }
  DesktopVerbEntries::refreshMimeCache();
  DesktopOpeners::offer(offered, acting, openers);
}

}  // namespace DesktopVerbs
