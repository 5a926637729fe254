/*
 * Tests the two waiting windows. FormWaitToSaving shows render progress in its caption and two
 * labels, greys its second line while encoding, sends both its abort button and its close box to
 * the AbortSaveToFile callback, and minimises the main window along with itself.
 * FormWaitToShutdown counts down sixty seconds on a fake clock, beeps when it loads and asks the
 * power seam to switch off at zero unless it is aborted first. The ShutdownCountdown fixture
 * installs fake clock, beeper and power objects and puts the shutdown privilege back afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <core/beep.h>
#include <core/clock.h>
#include <core/power.h>
#include <qt_scratch_files.h>

#include <chrono>

#include "dialogs/form_wait_to_saving.h"
#include "dialogs/form_wait_to_shutdown.h"
#include "restored_privilege.h"
#include "support/outside_programs.h"
#include "support/tests/outside_program_fakes.h"

namespace {

using namespace std::chrono_literals;
using outside_program_fakes::ScopedEnvironment;

// Reads the text colour from the label widget's palette, which is what the grey flag changes.
QColor textColour(forms::Label& label) {
  return label.widget()->palette().color(QPalette::WindowText);
}

TEST(FormWaitToSaving, ProgressLinesCaptionAndGreyEncodingLine) {
  FormWaitToSaving form;
  form.load();
  const QPalette palette = QApplication::palette(form.Label2.widget());
  const QColor buttonText = palette.color(QPalette::Active, QPalette::ButtonText);
  const QColor greyText = palette.color(QPalette::Disabled, QPalette::WindowText);
  // If the two colours matched, the colour checks could not tell a grey line from a normal one.
  ASSERT_NE(buttonText, greyText);
  EXPECT_EQ(form.CheckShutdownAtEnd.value(), 0);

  struct Step {
    const char* message1;
    bool grayed;
    uint8_t percent;
    const char* caption;
    const char* line2;
    QColor colour;
  };
  // The caption is built as "Orabel " + percent + "% - " + the first line + a space, and the
  // second line is its text + " " + percent + "%". For 42, that gives "Orabel 42% - Converting to
  // wav... " and "Total progress 42%".
  const Step steps[] = {
      {"Converting to wav...", false, 0, "Orabel 0% - Converting to wav... ", "Total progress 0%",
       buttonText},
      {"Converting to wav...", false, 42, "Orabel 42% - Converting to wav... ", "Total progress 42%",
       buttonText},
      {"Encoding To Mp3...", true, 42, "Orabel 42% - Encoding To Mp3... ", "Total progress 42%", greyText},
      // The grey flag only counts when the first line changes.
      {"Encoding To Mp3...", false, 43, "Orabel 43% - Encoding To Mp3... ", "Total progress 43%", greyText},
      {"Converting to wav...", false, 100, "Orabel 100% - Converting to wav... ", "Total progress 100%",
       buttonText},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.caption);
    // Each call sets the caption and both labels, so every step checks the whole state the call
    // leaves behind.
    form.AggiornaFormWaitToSaving(QString::fromLatin1(s.message1), QStringLiteral("Total progress"), s.grayed,
                                  s.percent);
    EXPECT_EQ(form.caption(), QString::fromLatin1(s.caption));
    EXPECT_EQ(form.Label1.caption(), QString::fromLatin1(s.message1));
    EXPECT_EQ(form.Label2.caption(), QString::fromLatin1(s.line2));
    EXPECT_EQ(textColour(form.Label2), s.colour);
  }
}

// The zero-delay click runs only if the update lets queued events through while it works, so an
// abort count of 1 shows that it does.
TEST(FormWaitToSaving, ChangedTextsLetAbortThroughWhileTheRenderIsBusy) {
  FormWaitToSaving form;
  form.load();
  int aborts = 0;
  form.AbortSaveToFile = [&] { ++aborts; };
  // A click queued while the render keeps the thread busy.
  QTimer::singleShot(0, &form, [&] { form.CommandAbort.click(); });
  form.AggiornaFormWaitToSaving(QStringLiteral("Converting to wav..."), QStringLiteral("Total progress"),
                                false, 1);
  EXPECT_EQ(aborts, 1);

  // The close box does not close the window: it aborts.
  EXPECT_FALSE(form.unload(forms::kFormControlMenu));
  // The window stays loaded after the close box.
  EXPECT_FALSE(form.isUnloaded());
  EXPECT_EQ(aborts, 2);
  // The program's own unload goes through.
  EXPECT_TRUE(form.unload(forms::kFormCode));
}

TEST(FormWaitToSaving, AbortEndsAnEncoderBeingWaitedFor) {
  FormWaitToSaving form;
  form.load();
  bool aborted = false;
  form.AbortSaveToFile = [&] { aborted = true; };
  QTimer::singleShot(100, &form, [&] { form.CommandAbort.click(); });
  // An encoder that would mark its end after a minute: the abort ends it long before.
  const QString done = testmain::scratchPath("encoder.done");
  // A marker file left over from an earlier run would make the existence check below meaningless.
  QFile::remove(done);
  // With sh -c, the argument after the script becomes $0, so the marker path reaches touch. The
  // test expects StartProgram to report true once the click at 100 ms aborts, and the marker must
  // not exist, which shows the wait ended well before the 60-second sleep finished.
  ASSERT_TRUE(KelStartProgram::StartProgram(
      QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 60 && touch \"$0\""), done},
      true, false, KelStartProgram::Priority::Normal));
  EXPECT_FALSE(QFile::exists(done));
  EXPECT_TRUE(aborted);
}

TEST(FormWaitToSaving, MinimisingItMinimisesAndEnablesTheMainWindow) {
  forms::Form main("Form1");
  main.load();
  main.show();
  // The main window starts disabled, so finding it enabled afterwards shows the minimise
  // re-enabled it.
  main.setEnabled(false);
  FormWaitToSaving form;
  form.mainWindow = &main;
  form.showForm(&main);
  form.setWindowState(forms::WindowState::Minimized);
  // Lets the state change reach the form, so it can minimise the main window too.
  QCoreApplication::processEvents();
  EXPECT_EQ(main.windowState(), forms::WindowState::Minimized);
  EXPECT_TRUE(main.isEnabled());
}

// The countdown on a clock and beeper of the test's own, switching off through the fake seam.
class ShutdownCountdown : public ::testing::Test {
 protected:
  // The fakes are installed before any form in the test loads, because the countdown reads the
  // clock and beeps from the moment it loads.
  ShutdownCountdown() {
    core::setClock(&clock);
    core::setBeeper(&beeper);
    core::setPower(&power);
  }
  ~ShutdownCountdown() override {
    core::setClock(nullptr);
    core::setBeeper(nullptr);
    core::setPower(nullptr);
  }
  // Lets `seconds` pass, one timer event a second.
  void pass(FormWaitToShutdown& form, int seconds) {
    // Stops as soon as the form unloads, so seconds passed after a power-off or an abort no longer
    // drive the timer handler.
    for (int i = 0; i < seconds && !form.isUnloaded(); ++i) {
      clock.advance(1000ms);
      form.TimerShutdown_Timer();
    }
  }
  core::FakeClock clock;
  core::FakeBeeper beeper;
  core::FakePower power;
  // The countdown enables the shutdown privilege of the whole process.
  RestoredPrivilege shutdownPrivilege{QStringLiteral("SeShutdownPrivilege")};
};

TEST_F(ShutdownCountdown, BeepsCountsDownAndPowersOffAfterSixtySeconds) {
  FormWaitToShutdown form;
  form.load();
  // Loading plays three tones, each {1000, 120}.
  EXPECT_EQ(beeper.tones, (std::vector<core::FakeBeeper::Tone>(3, {1000, 120})));
  EXPECT_TRUE(form.TimerShutdown.enabled());
  EXPECT_EQ(form.TimerShutdown.interval(), 1000);
  EXPECT_EQ(form.LabelShutdown.caption(), QStringLiteral("System Shutdown in 60 sec"));

  pass(form, 1);
  EXPECT_EQ(form.LabelShutdown.caption(), QStringLiteral("System Shutdown in 59 sec"));
  // A timer that runs late does not stretch the countdown.
  clock.advance(2600ms);
  form.TimerShutdown_Timer();
  EXPECT_EQ(form.remainingSeconds(), 56);
  pass(form, 55);
  EXPECT_EQ(form.LabelShutdown.caption(), QStringLiteral("System Shutdown in 1 sec"));
  EXPECT_TRUE(power.requests.empty());
  EXPECT_FALSE(form.isUnloaded());

  pass(form, 1);
  // Exactly one request is expected, and it must be a power-off.
  EXPECT_EQ(power.requests, std::vector<core::ShutdownAction>{core::ShutdownAction::PowerOff});
  EXPECT_TRUE(form.isUnloaded());
  EXPECT_FALSE(form.TimerShutdown.enabled());
}

TEST_F(ShutdownCountdown, AbortAtTheLastSecondSwitchesNothingOff) {
  FormWaitToShutdown form;
  form.load();
  // At 59 seconds the abort unloads the form and stops the timer. The five seconds passed
  // afterwards then do nothing, because pass stops on an unloaded form.
  pass(form, 59);
  form.CommandAbort.click();
  EXPECT_TRUE(form.isUnloaded());
  EXPECT_FALSE(form.TimerShutdown.enabled());
  pass(form, 5);
  EXPECT_TRUE(power.requests.empty());
}

// With CI set to "true" and the fake power removed, the real power object refuses to switch off.
// The countdown still runs to its end and unloads, and the detached fake records no request.
TEST_F(ShutdownCountdown, TheRealPowerOffIsRefusedOnABuildMachine) {
  ScopedEnvironment ci("CI", QStringLiteral("true"));
  core::setPower(nullptr);
  EXPECT_FALSE(core::SystemPower().shutdown(core::ShutdownAction::PowerOff));
  FormWaitToShutdown form;
  form.load();
  pass(form, 60);
  EXPECT_TRUE(form.isUnloaded());
  EXPECT_TRUE(power.requests.empty());
}

}  // namespace
