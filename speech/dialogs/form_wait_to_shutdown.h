// The countdown shown when a render ends and the user asked for the machine to be switched off:
// it beeps, counts 60 seconds down and then powers off, unless Abort (or any close) ends it first.
#pragma once

#include <forms/form.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "dialogs/system_security.h"

class FormWaitToShutdown : public forms::Form {
 public:
  static constexpr uint8_t kCountdownSeconds = 60;
  // Kinds of ShutdownSystem: the countdown always powers off, closing hung programs.
  static constexpr uint8_t kLogOff = 1;
  static constexpr uint8_t kRestart = 2;
  static constexpr uint8_t kPowerOff = 3;
  static constexpr uint8_t kForcedPowerOff = 4;
  static constexpr uint8_t kImmediatePowerOff = 5;

  FormWaitToShutdown();

  // One second of the countdown. The seconds left are read from the clock, so a late timer
  // still switches off 60 seconds after the countdown began.
  void TimerShutdown_Timer();
  void CommandAbort_Click();
  uint8_t remainingSeconds() const { return remainingSeconds_; }

  forms::Frame& Frame1;
  forms::Label& LabelShutdown;
  forms::CommandButton& CommandAbort;
  forms::Timer& TimerShutdown;

 protected:
  void Form_Load() override;
  void Form_Unload(int& cancel) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShutdownSystem(uint8_t kind);

  uint8_t remainingSeconds_ = kCountdownSeconds;
  std::chrono::milliseconds countdownStart_{0};
  std::unique_ptr<KelSystemSecurity> security_;
};
