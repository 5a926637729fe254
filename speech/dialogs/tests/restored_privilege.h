// A privilege of the test process put back, when the test ends, as the test found it: privileges
// are process-wide, and a test that enables one must not change what the next test finds.
#pragma once

#include <QString>

#include "dialogs/system_security.h"

class RestoredPrivilege {
 public:
  explicit RestoredPrivilege(QString name) : name_(std::move(name)) {
    security_.SetPrivilege(name_, enabled_, KelSystemSecurity::kQueryOnly);
  }
  ~RestoredPrivilege() {
    int32_t previous = 0;
    security_.SetPrivilege(name_, previous,
                           enabled_ == 1 ? KelSystemSecurity::kEnable : KelSystemSecurity::kDisable);
  }
  RestoredPrivilege(const RestoredPrivilege&) = delete;
  RestoredPrivilege& operator=(const RestoredPrivilege&) = delete;

 private:
  KelSystemSecurity security_;
  QString name_;
  int32_t enabled_ = 0;
};
