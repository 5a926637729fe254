#include "outside_programs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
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

TEST(StartProgram, TimersKeepRunningWhileItWaits) {
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(20);
  QElapsedTimer elapsed;
  elapsed.start();
  ASSERT_TRUE(StartProgram(QStringLiteral("sleep"), {QStringLiteral("0.3")}, true, false, Priority::Normal));
  EXPECT_GE(elapsed.elapsed(), 300);
  EXPECT_GE(ticks, 3);
}

TEST(StartProgram, RefusesASecondProgramWhileItWaits) {
  QString folder = freshFolder(QStringLiteral("second"));
  QString first = writeRecordingProgram(folder, QStringLiteral("first"), "sleep 0.4; touch \"$0.done\"");
  QString second = writeRecordingProgram(folder, QStringLiteral("second"));
  std::optional<qint64> secondWaited = 1;
  std::optional<qint64> secondNotWaited = 1;
  QTimer::singleShot(50, [&] {
    secondWaited = StartProgram(second, {}, true, false, Priority::Normal);
    secondNotWaited = StartProgram(second, {}, false, true, Priority::Normal);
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

  // A program that is not waited for is left alone.
  QElapsedTimer elapsed;
  elapsed.start();
  std::optional<qint64> free =
      StartProgram(QStringLiteral("sleep"), {QStringLiteral("5")}, false, false, Priority::Normal);
  ASSERT_TRUE(free);
  EXPECT_LT(elapsed.elapsed(), 2000);

  // As the Abort button of the progress window does, from inside the wait.
  QTimer::singleShot(100, [] { KelStartProgram::KillStartedProgram(); });
  elapsed.restart();
  ASSERT_TRUE(StartProgram(QStringLiteral("sleep"), {QStringLiteral("30")}, true, false, Priority::Normal));
  EXPECT_LT(elapsed.elapsed(), 5000);

  EXPECT_EQ(::kill(static_cast<pid_t>(*free), 0), 0);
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

TEST(StartShellCommandLine, RunsTheUsersCommandLineThroughTheShell) {
  QString folder = freshFolder(QStringLiteral("shell"));
  QString output = folder + QStringLiteral("/out file.txt");
  EXPECT_FALSE(KelStartProgram::StartShellCommandLine(QStringLiteral("  ")));
  ASSERT_TRUE(KelStartProgram::StartShellCommandLine(
      QStringLiteral("echo one two > '%1.part' && mv '%1.part' '%1'").arg(output)));
  QElapsedTimer elapsed;
  elapsed.start();
  while (!QFile::exists(output) && elapsed.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  QFile file(output);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("one two\n"));
}

}  // namespace
