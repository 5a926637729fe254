// Privileges of the program's own process, such as "SeShutdownPrivilege" that the shutdown
// countdown enables before it switches the machine off.
//
// Linux keeps no list of switchable privileges per process: whether a shutdown is allowed is up to
// the power service. So the privileges are kept here, for this process: which ones it holds (every
// one when it runs as root, else those an ordinary user holds) and which of them are enabled. They
// change nothing outside the program.
#pragma once

#include <QString>

#include <cstdint>

class KelSystemSecurity {
 public:
  static constexpr int32_t kQueryOnly = -1;
  static constexpr int32_t kDisable = 0;
  static constexpr int32_t kEnable = 1;

  // Enables (In_FlagAbilita 1), disables (any other value but -1) or only queries (-1) the named
  // privilege. Out_PreviousFlag receives 1 when it was enabled before the call, else 0.
  // The result is 1 when done, 0 when the process does not hold the privilege (nothing changes),
  // and -1 for a name that is no privilege (Out_PreviousFlag is then not written).
  int32_t SetPrivilege(const QString& In_Privilegio, int32_t& Out_PreviousFlag, int32_t In_FlagAbilita);
};
