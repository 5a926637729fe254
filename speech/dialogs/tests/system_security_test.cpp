/*
 * Tests KelSystemSecurity::SetPrivilege. It returns 1 when the process holds the named privilege,
 * 0 when it does not and -1 for an unknown name. In each case `previous` receives the state from
 * before the call, and the call's value then sets the new state. RestoredPrivilege puts the
 * process-wide state back when each test ends.
 */
#include "dialogs/system_security.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "restored_privilege.h"

namespace {

TEST(KelSystemSecurity, EnablesDisablesAndQueriesAPrivilege) {
  KelSystemSecurity security;
  const QString shutdown = QStringLiteral("SeShutdownPrivilege");
  const RestoredPrivilege restored(shutdown);
  // Starting at -7 shows whether a call writes `previous` at all.
  int32_t previous = -7;

  // The test expects the privilege to be off at the start, so a query reports 0.
  EXPECT_EQ(security.SetPrivilege(shutdown, previous, KelSystemSecurity::kQueryOnly), 1);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(security.SetPrivilege(shutdown, previous, KelSystemSecurity::kQueryOnly), 1);
  EXPECT_EQ(previous, 0);  // a query leaves it as it was

  EXPECT_EQ(security.SetPrivilege(shutdown, previous, KelSystemSecurity::kEnable), 1);
  EXPECT_EQ(previous, 0);
  // The name written in lower case is still found, so names are matched without regard to case,
  // and the query sees the enable made above.
  EXPECT_EQ(
      security.SetPrivilege(QStringLiteral("seshutdownprivilege"), previous, KelSystemSecurity::kQueryOnly),
      1);
  EXPECT_EQ(previous, 1);
  // The value 5 disables it, and `previous` reports the enabled state from before the call.
  EXPECT_EQ(security.SetPrivilege(shutdown, previous, 5), 1);  // any other value disables
  EXPECT_EQ(previous, 1);
  EXPECT_EQ(security.SetPrivilege(shutdown, previous, KelSystemSecurity::kQueryOnly), 1);
  EXPECT_EQ(previous, 0);
}

TEST(KelSystemSecurity, UnknownAndUnheldPrivileges) {
  KelSystemSecurity security;
  const RestoredPrivilege restored(QStringLiteral("SeDebugPrivilege"));
  int32_t previous = -7;
  // An unknown name returns -1 and leaves `previous` at -7.
  EXPECT_EQ(security.SetPrivilege(QStringLiteral("SeMadeUpPrivilege"), previous, KelSystemSecurity::kEnable),
            -1);
  EXPECT_EQ(previous, -7);

  // Only a process running as root holds the debugging privilege.
  const int32_t held = ::geteuid() == 0 ? 1 : 0;
  const QString debug = QStringLiteral("SeDebugPrivilege");
  // Even when the privilege is not held, `previous` is set to 0, and only the return value differs
  // by user.
  EXPECT_EQ(security.SetPrivilege(debug, previous, KelSystemSecurity::kEnable), held);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(security.SetPrivilege(debug, previous, KelSystemSecurity::kQueryOnly), held);
  EXPECT_EQ(previous, held);
}

}  // namespace
