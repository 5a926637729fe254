// The power seam: ending the session or switching the machine off after a long render. The real
// one asks systemd/logind through their command-line tools and refuses while $CI or a test's
// $ORABEL_TEST_SCRATCH is set, so no test or build machine is ever switched off; tests use FakePower.
#pragma once

#include <vector>

namespace core {

enum class ShutdownAction { LogOff, Reboot, PowerOff, ForcedPowerOff };

class PowerControl {
 public:
  virtual ~PowerControl() = default;
  // True when the request was accepted.
  virtual bool shutdown(ShutdownAction action) = 0;
};

class SystemPower : public PowerControl {
 public:
  bool shutdown(ShutdownAction action) override;
};

class FakePower : public PowerControl {
 public:
  bool shutdown(ShutdownAction action) override {
    requests.push_back(action);
    return answer;
  }
  std::vector<ShutdownAction> requests;
  bool answer = true;
};

PowerControl& power();
// Installs `replacement` (not owned; nullptr restores the real one); returns the previous one.
PowerControl* setPower(PowerControl* replacement);

}  // namespace core
