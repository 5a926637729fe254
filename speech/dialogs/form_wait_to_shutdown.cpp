/*
 * Runs the power-off countdown. Form_Load creates the security helper, beeps three times, records
 * the start and starts the one-second timer; each tick works out the seconds left from the clock
 * and, at zero, powers off through ShutdownSystem and unloads. Abort only unloads; Form_Unload
 * stops the timer and drops the helper, so no tick runs after it. actionOf turns the kind
 * constants into the power seam's actions.
 */
#include "dialogs/form_wait_to_shutdown.h"

#include <QFont>
#include <QLabel>

#include <core/beep.h>
#include <core/clock.h>
#include <core/power.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "dialogs/owner_centred.h"
#include "support/multi_lang.h"

namespace {

QFont sansSerif(double points) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSizeF(points);
  return font;
}

// Kinds 4 and 5 both become a forced power off; kLogOff and any unknown value, such as 0 or 9,
// become LogOff.
core::ShutdownAction actionOf(uint8_t kind) {
  switch (kind) {
    case FormWaitToShutdown::kRestart:
      return core::ShutdownAction::Reboot;
    case FormWaitToShutdown::kPowerOff:
      return core::ShutdownAction::PowerOff;
    case FormWaitToShutdown::kForcedPowerOff:
    case FormWaitToShutdown::kImmediatePowerOff:
      return core::ShutdownAction::ForcedPowerOff;
    default:
      return core::ShutdownAction::LogOff;
  }
}

}  // namespace

FormWaitToShutdown::FormWaitToShutdown()
    : Form("FormWaitToShutdown"),
      Frame1(add<forms::Frame>("Frame1")),
      LabelShutdown(add<forms::Label>("LabelShutdown")),
      CommandAbort(add<forms::CommandButton>("CommandAbort")),
      TimerShutdown(add<forms::Timer>("TimerShutdown")) {
  setCaption("Orabel Shutdown");
  setBorderStyle(forms::BorderStyle::FixedSingle);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
  resize(330, 150);
  setFixedSize(size());
  Frame1.setGeometry({120, 60, 4700, 1000});
  LabelShutdown.setContainer(Frame1);
  LabelShutdown.setCaption("System Shutdown in 60 sec");
  LabelShutdown.setGeometry({120, 300, 4460, 450});
  auto* label = static_cast<QLabel*>(LabelShutdown.widget());
  label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  label->setFont(sansSerif(12));
  CommandAbort.setCaption("&Abort");
  CommandAbort.widget()->setFont(sansSerif(9.75));
  CommandAbort.setGeometry({1720, 1200, 1500, 420});
  TimerShutdown.setInterval(1000);
  TimerShutdown.setEnabled(false);

  CommandAbort.onClick = [this] { CommandAbort_Click(); };
  TimerShutdown.onTimer = [this] { TimerShutdown_Timer(); };
}

void FormWaitToShutdown::Form_Load() {
  security_ = std::make_unique<KelSystemSecurity>();
  remainingSeconds_ = kCountdownSeconds;
  // Three short beeps call the user back to the machine before it goes off.
  for (int i = 0; i < 3; ++i) {
    // The pause goes only between beeps, never before the first.
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    core::beeper().beep(1000, 120);
  }
  // The start is taken after the beeps, so their time is not counted in the 60 seconds.
  countdownStart_ = core::clock().steady();
  TimerShutdown.setEnabled(true);
  MultiLang::TranslateForm(*this);
}

void FormWaitToShutdown::TimerShutdown_Timer() {
  // Once zero is reached further ticks do nothing, so the power off is asked for only once.
  if (remainingSeconds_ == 0) return;
  const auto elapsed = core::clock().steady() - countdownStart_;
  // Milliseconds rounded to whole seconds: 59400 gives 59 and one second left, 59600 gives 60 and
  // none.
  const long seconds = std::lround(double(elapsed.count()) / 1000.0);
  // The upper bound is the current count, so it never goes back up; the lower bound 0 keeps a late
  // tick past 60 seconds from wrapping the unsigned byte.
  remainingSeconds_ = uint8_t(std::clamp<long>(kCountdownSeconds - seconds, 0, remainingSeconds_));
  LabelShutdown.setCaption(MultiLang::TranslateText(QStringLiteral("System Shutdown in ")) +
                           QString::number(remainingSeconds_) +
                           MultiLang::TranslateText(QStringLiteral(" sec")));
  if (remainingSeconds_ == 0) {
    // The countdown always asks for kPowerOff, whatever kind was set elsewhere.
    ShutdownSystem(kPowerOff);
    unload();
  }
}

void FormWaitToShutdown::CommandAbort_Click() {
  unload();
}

void FormWaitToShutdown::Form_Unload(int&) {
  // The timer stops first, so no tick runs against the released helper.
  TimerShutdown.setEnabled(false);
  security_.reset();
}

void FormWaitToShutdown::ShutdownSystem(uint8_t kind) {
  // The privilege is requested only for kinds above log off and only while the helper exists,
  // between load and unload; its result and previous state are discarded.
  if (kind > kLogOff && security_) {
    int32_t previous = 0;
    security_->SetPrivilege(QStringLiteral("SeShutdownPrivilege"), previous, KelSystemSecurity::kEnable);
  }
  // The power seam refuses on build machines; a refusal, like a missing privilege, is not shown.
  core::power().shutdown(actionOf(kind));
}

void FormWaitToShutdown::showEvent(QShowEvent* event) {
  Form::showEvent(event);
  OwnerCentred::centre(*this);
}
