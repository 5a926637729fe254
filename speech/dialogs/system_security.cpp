/*
 * Keeps a fixed table of privilege names, each marked with whether an ordinary user holds it, and
 * one shared set of enabled entries that starts with SeChangeNotifyPrivilege alone. SetPrivilege
 * looks the name up without regard to case and reports whether it was enabled. It then changes the
 * set only when the process holds the privilege: every entry when the effective user is root,
 * otherwise only those an ordinary user holds.
 */
#include "dialogs/system_security.h"

#include <unistd.h>

#include <QSet>

#include <array>
#include <string_view>

namespace {

struct PrivilegeInfo {
  std::string_view name;
  bool heldByOrdinaryUser;
};

constexpr auto kPrivileges = std::to_array<PrivilegeInfo>({
    {"SeShutdownPrivilege", true},
    {"SeChangeNotifyPrivilege", true},
    {"SeUndockPrivilege", true},
    {"SeIncreaseWorkingSetPrivilege", true},
    {"SeTimeZonePrivilege", true},
    {"SeRemoteShutdownPrivilege", false},
    {"SeSystemtimePrivilege", false},
    {"SeDebugPrivilege", false},
    {"SeBackupPrivilege", false},
    {"SeRestorePrivilege", false},
    {"SeSecurityPrivilege", false},
    {"SeTakeOwnershipPrivilege", false},
    {"SeLoadDriverPrivilege", false},
    {"SeIncreaseBasePriorityPrivilege", false},
    {"SeCreateSymbolicLinkPrivilege", false},
});

// Returns a pointer into kPrivileges, so one name gives the same pointer whatever its case, and
// the enabled set stores and compares these pointers.
const PrivilegeInfo* findPrivilege(const QString& name) {
  for (const PrivilegeInfo& privilege : kPrivileges) {
    if (name.compare(QLatin1String(privilege.name.data(), privilege.name.size()), Qt::CaseInsensitive) == 0)
      return &privilege;
  }
  return nullptr;
}

// The enabled privileges of this process; only this one is enabled when a process starts.
QSet<const PrivilegeInfo*>& enabledPrivileges() {
  static QSet<const PrivilegeInfo*> enabled{findPrivilege(QStringLiteral("SeChangeNotifyPrivilege"))};
  return enabled;
}

bool processHolds(const PrivilegeInfo& privilege) {
  return privilege.heldByOrdinaryUser || ::geteuid() == 0;
}

}  // namespace

int32_t KelSystemSecurity::SetPrivilege(const QString& In_Privilegio, int32_t& Out_PreviousFlag,
                                        int32_t In_FlagAbilita) {
  const PrivilegeInfo* privilege = findPrivilege(In_Privilegio);
  if (!privilege) return -1;
  QSet<const PrivilegeInfo*>& enabled = enabledPrivileges();
  Out_PreviousFlag = enabled.contains(privilege) ? 1 : 0;
  // The previous flag is already written here, so a caller learns the state even when the process
  // lacks the privilege.
  if (!processHolds(*privilege)) return 0;
  if (In_FlagAbilita == kEnable) {
    enabled.insert(privilege);
  } else if (In_FlagAbilita != kQueryOnly) {
    enabled.remove(privilege);
  }
  return 1;
}
