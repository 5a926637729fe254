#include "support/outside_programs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <csignal>

#include "outside_program_fakes.h"

namespace {

using namespace outside_program_fakes;
using KelStartProgram::Priority;
using KelStartProgram::StartProgram;

TEST(StartProgram, ArgumentsReachTheProgramExactlyAndNeverAShell) {
  QString folder = freshFolder(QStringLiteral("arguments"));
  QString program = writeRecordingProgram(folder, QStringLiteral("record args"));
  QString marker = folder + QStringLiteral("/PWNED");
  const QStringList arguments = {
      QStringLiteral("plain"),
      QStringLiteral("C:/Program Files/with blanks.wav"),
      QStringLiteral("\"quoted\" name.mp3"),
      QStringLiteral("\""),
      QStringLiteral("it's"),
      QStringLiteral("$(touch %1)").arg(marker),
      QStringLiteral("`touch %1`").arg(marker),
      QStringLiteral("x; touch %1").arg(marker),
      QStringLiteral("*"),
      QString(),
      QStringLiteral("tab\tand\nnewline"),
      QStringLiteral("ünïcödé €"),
  };
  ASSERT_TRUE(StartProgram(program, arguments, /*wait=*/true, /*show=*/false, Priority::Normal));
  EXPECT_EQ(recordedArguments(program), arguments);
  EXPECT_FALSE(QFile::exists(marker));
}

TEST(StartProgram, StartsNothingWithoutAProgram) {
  EXPECT_FALSE(StartProgram(QString(), {}, true, false, Priority::Normal));
  EXPECT_FALSE(StartProgram(QStringLiteral("/nonexistent/program"), {}, true, false, Priority::Normal));
  EXPECT_FALSE(StartProgram(QStringLiteral("no-such-program-anywhere"), {}, false, false, Priority::Normal));
}

// A stand-in program that waits (at most a minute, a limit only a fault reaches) for the file
// "<its path>.gate", then touches "<its path>.done".
QString writeGatedProgram(const QString& folder, const QString& name) {
  return writeRecordingProgram(
      folder, name,
      "i=0; while [ ! -e \"$0.gate\" ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); "
      "done; touch \"$0.done\"");
}

void openGate(const QString& program) {
  QFile(program + QStringLiteral(".gate")).open(QIODevice::WriteOnly);
}

TEST(StartProgram, TimersKeepRunningWhileItWaits) {
  const QString program = writeGatedProgram(freshFolder(QStringLiteral("timers")), QStringLiteral("gated"));
  // The program ends only once the timer has fired three times during the wait.
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++ticks == 3) openGate(program);
  });
  timer.start(20);
  ASSERT_TRUE(StartProgram(program, {}, true, false, Priority::Normal));
  EXPECT_GE(ticks, 3);
  EXPECT_TRUE(QFile::exists(program + QStringLiteral(".done")));
}

TEST(StartProgram, RefusesASecondProgramWhileItWaits) {
  QString folder = freshFolder(QStringLiteral("second"));
  QString first = writeGatedProgram(folder, QStringLiteral("first"));
  QString second = writeRecordingProgram(folder, QStringLiteral("second"));
  std::optional<qint64> secondWaited = 1;
  std::optional<qint64> secondNotWaited = 1;
  // Tried from inside the first one's wait, which lasts until the gate opens after the tries.
  QTimer::singleShot(0, [&] {
    secondWaited = StartProgram(second, {}, true, false, Priority::Normal);
    secondNotWaited = StartProgram(second, {}, false, true, Priority::Normal);
    openGate(first);
  });
  ASSERT_TRUE(StartProgram(first, {}, true, false, Priority::Normal));
  EXPECT_FALSE(secondWaited);
  EXPECT_FALSE(secondNotWaited);
  EXPECT_TRUE(QFile::exists(first + QStringLiteral(".done")));  // the first wait ran to its end
  EXPECT_FALSE(hasRun(second));

  // Once the wait is over, programs start again.
  EXPECT_TRUE(StartProgram(second, {}, true, false, Priority::Normal));
  EXPECT_TRUE(hasRun(second));
}

TEST(StartProgram, KillEndsTheWaitedProgramOnly) {
  KelStartProgram::KillStartedProgram();  // nothing waited for: nothing happens
  const QString folder = freshFolder(QStringLiteral("kill"));

  // A program that is not waited for is left alone: it is still waiting for its gate.
  const QString running = writeGatedProgram(folder, QStringLiteral("running"));
  std::optional<qint64> free = StartProgram(running, {}, false, false, Priority::Normal);
  ASSERT_TRUE(free);

  // As the Abort button of the progress window does, from inside the wait: the program never
  // reaches its end.
  const QString waited = writeGatedProgram(folder, QStringLiteral("waited"));
  QTimer::singleShot(100, [] { KelStartProgram::KillStartedProgram(); });
  ASSERT_TRUE(StartProgram(waited, {}, true, false, Priority::Normal));
  EXPECT_FALSE(QFile::exists(waited + QStringLiteral(".done")));

  EXPECT_EQ(::kill(static_cast<pid_t>(*free), 0), 0);
  EXPECT_FALSE(QFile::exists(running + QStringLiteral(".done")));
  ::kill(static_cast<pid_t>(*free), SIGKILL);
}

TEST(StartProgram, IdlePriorityRunsTheProgramNiced) {
  QString folder = freshFolder(QStringLiteral("priority"));
  QString program = writeRecordingProgram(folder, QStringLiteral("nice"), "nice > \"$0.level\"");
  auto niceness = [&](Priority priority) {
    StartProgram(program, {}, true, false, priority);
    QFile file(program + QStringLiteral(".level"));
    file.open(QIODevice::ReadOnly);
    return file.readAll().trimmed().toInt();
  };
  int normal = niceness(Priority::Normal);
  EXPECT_EQ(niceness(Priority::Idle), std::min(19, normal + 19));
}

}  // namespace
