/*
 * Checks that an address is a web or mail address and hands it to xdg-open, or to the launcher set
 * with SetLauncher in its place.
 */
#include "core/open_address.h"

#include <QUrl>

#include "core/process.h"

namespace OpenAddress {
namespace {

Launcher& installedLauncher() {
  static Launcher launcher;
  return launcher;
}

bool launch(const QString& program, const QStringList& arguments) {
  // An empty launcher means none is installed; true then means only that the program started, not
  // that it finished.
  if (installedLauncher()) return installedLauncher()(program, arguments);
  std::vector<std::string> argv{program.toStdString()};
  for (const QString& argument : arguments) argv.push_back(argument.toStdString());
  return core::ChildProcess::start(argv).has_value();
}

}  // namespace

bool IsOpenable(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  // E.g. "mailto:" alone has an empty path and is refused.
  if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool Open(const QString& address) {
  if (!IsOpenable(address)) return false;
  return launch(QStringLiteral("xdg-open"), {address});
}

void SetLauncher(Launcher launcher) {
  installedLauncher() = std::move(launcher);
}

}  // namespace OpenAddress
