#include "core/power.h"

#include "core/seam.h"

#include <cstdlib>
#include <string>

#include "core/process.h"

namespace core {
namespace {

Seam<PowerControl, SystemPower>& seam() {
  static Seam<PowerControl, SystemPower> instance;
  return instance;
}

std::vector<std::string> commandFor(ShutdownAction action) {
  switch (action) {
    case ShutdownAction::LogOff: {
      const char* session = std::getenv("XDG_SESSION_ID");
      if (!session || !*session) return {};
      return {"loginctl", "terminate-session", session};
    }
    case ShutdownAction::Reboot:
      return {"systemctl", "reboot"};
    case ShutdownAction::PowerOff:
      return {"systemctl", "poweroff"};
    case ShutdownAction::ForcedPowerOff:
      return {"systemctl", "poweroff", "--force"};
  }
  return {};
}

}  // namespace

bool SystemPower::shutdown(ShutdownAction action) {
  // A build or test machine must never be switched off by a test that forgot its fake: every
  // test case runs with its scratch folder set.
  for (const char* guard : {"CI", "ORABEL_TEST_SCRATCH"})
    if (const char* value = std::getenv(guard); value && *value) return false;
  std::vector<std::string> command = commandFor(action);
  if (command.empty()) return false;
  auto child = ChildProcess::start(command);
  return child && child->wait() == 0;
}

PowerControl& power() {
  return seam().get();
}

PowerControl* setPower(PowerControl* replacement) {
  return seam().install(replacement);
}

}  // namespace core
