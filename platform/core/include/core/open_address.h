// The shell's "open" for addresses: a web or mail address goes to the desktop's own handler
// (xdg-open), started with an argument vector. Only http, https and mailto addresses are opened;
// anything else is refused, so no other scheme or a file path can reach the handler.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace OpenAddress {

// True when the address is an http or https address with a host, or a mailto address.
bool IsOpenable(const QString& address);
// Opens the address; false when it is refused or the handler could not be started.
bool Open(const QString& address);

// Starts a program with its arguments; true when it started. Tests install a recorder; an empty
// function goes back to starting the real program.
using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
void SetLauncher(Launcher launcher);

}  // namespace OpenAddress
