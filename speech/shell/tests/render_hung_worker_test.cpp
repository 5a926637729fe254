// A render whose engine worker hangs in the middle of a line (stopped): the progress window's Abort,
// clicked while the render waits for that line, cuts the line off and ends the render as an Abort
// between two lines does, long before the worker's bound for silence.
#include <audio/wav_file.h>
#include <core/beep.h>
#include <forms/dialogs.h>
#include <gtest/gtest.h>
#include <qt_scratch_files.h>
#include <sapi/engine.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <vector>

#include <unistd.h>

#include "shell/form1.h"
#include "voices/tests/voice_engines_test_access.h"

namespace {

// The engine workers this process started that have not ended.
std::vector<pid_t> liveEngineWorkers() {
  std::vector<pid_t> workers;
  for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool isProcess = false;
    const pid_t pid = name.toInt(&isProcess);
    if (!isProcess) continue;
    const QByteArray stat = testmain::readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    // "pid (name) state parent ...": the name may hold blanks and brackets of its own.
    const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
    if (open < 0 || close < open) continue;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (stat.mid(open + 1, close - open - 1) == "engine_worker" && fields.size() > 1 && fields[0] != "Z" &&
        fields[1].toInt() == ::getpid())
      workers.push_back(pid);
  }
  return workers;
}

// Bytes the render has written into its temporary WAV so far.
qint64 renderedBytes(const QString& folder) {
  qint64 bytes = 0;
  for (const QFileInfo& temp : QDir(folder).entryInfoList({QStringLiteral("orabel_temp_*.wav")}, QDir::Files))
    bytes += temp.size();
  return bytes;
}

TEST(RenderHungWorkerTest, AbortCutsOffTheLineTheWorkerHangsOn) {
  sapi::selectEngine(sapi::EngineKind::EspeakNg);
  core::FakeBeeper beeper;
  core::Beeper* const previousBeeper = core::setBeeper(&beeper);
  forms::ScriptedDialogs dialogs;
  const QString out = testmain::scratchPath(QStringLiteral("hung/"));
  QDir(out).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(out));
  const QByteArray old = "An old render.\n";
  ASSERT_TRUE(testmain::writeAll(out + QStringLiteral("book.wav"), old));

  Form1 form;
  form.controls().TimerSpeech->setEnabled(false);
  voicesVars(form.voices()).Voice = std::make_unique<sapi::SpVoice>();
  sapi::SpVoice& voice = *voicesVars(form.voices()).Voice;
  voice.setAudioOutputStream(std::make_shared<sapi::SpMemoryStream>());
  form.connectEngineEvents();

  // Lines of about half a minute of speech each: no worker has one whole in its socket ahead of time.
  const QString line =
      QStringLiteral("The river runs past the old mill and on towards the town. ").repeated(10);
  QStringList lines;
  for (int i = 0; i < 60; ++i) lines << line;
  form.Speech->render(lines.join(QStringLiteral("\r\n")),
                      RenderTarget{RenderKind::Batch, out + QStringLiteral("book"), AudioFileType::Wav},
                      form.renderMenus().renderOptionsFromMenus());
  for (int tick = 0; tick < 20 && (tick == 0 || renderedBytes(out) <= 44); ++tick) form.TimerSpeech_Timer();
  ASSERT_EQ(form.Speech->state(), State::Rendering);
  ASSERT_GT(renderedBytes(out), 44) << "the render wrote no sound";

  const std::vector<pid_t> stopped = liveEngineWorkers();
  ASSERT_FALSE(stopped.empty()) << "no engine worker of the render was there to stop";
  for (pid_t worker : stopped) ::kill(worker, SIGSTOP);

  // Abort is clicked while the render waits for its line: the voice is then in the middle of a stream.
  bool clicked = false;
  QTimer lookForTheLine;
  lookForTheLine.setInterval(20);
  QObject::connect(&lookForTheLine, &QTimer::timeout, [&] {
    if (clicked || voice.Status().RunningState != sapi::SRSEIsSpeaking) return;
    clicked = true;
    QTest::mouseClick(form.renderView().WaitToSavingWindow->CommandAbort.widget(), Qt::LeftButton);
  });
  lookForTheLine.start();
  // The outer limit is well below the worker's 30 s bound for silence, at which the line would end anyway.
  QElapsedTimer sinceStopped;
  sinceStopped.start();
  while (form.Speech->state() == State::Rendering && sinceStopped.elapsed() < 20000) form.TimerSpeech_Timer();
  lookForTheLine.stop();
  const bool endedBeforeTheBound = form.Speech->state() != State::Rendering;
  for (pid_t worker : stopped) ::kill(worker, SIGCONT);  // the later tests' workers
  if (!endedBeforeTheBound) {
    form.renderMenus().AbortSaveToFile();
    for (int tick = 0; tick < 100 && form.Speech->state() == State::Rendering; ++tick)
      form.TimerSpeech_Timer();
  }
  core::setBeeper(previousBeeper);
  ASSERT_TRUE(clicked) << "the window took no click while the render waited for its line";
  ASSERT_TRUE(endedBeforeTheBound) << "the render went on until the worker's bound for silence";

  EXPECT_EQ(form.Speech->renderJob().target().kind, RenderKind::Interactive) << "ended as an abort";
  EXPECT_FALSE(form.Speech->renderJob().wroteEverything());
  EXPECT_FALSE(form.renderView().WaitToSavingWindow->isVisible());
  EXPECT_EQ(testmain::readAll(out + QStringLiteral("book.wav")), old) << "the old output was replaced";
  // The audio up to the cut is kept beside it as a whole WAV, and the end's message names it.
  const QString kept = out + QStringLiteral("book (2).wav");
  const auto header = audio::readWavHeader(kept.toStdString());
  ASSERT_TRUE(header.has_value()) << "the audio rendered so far is no WAV";
  EXPECT_GT(header->dataSize, 0u);
  EXPECT_EQ(qint64(header->dataOffset + header->dataSize), QFileInfo(kept).size());
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  EXPECT_TRUE(dialogs.boxRequests[0].prompt.contains(kept)) << dialogs.boxRequests[0].prompt.toStdString();
  EXPECT_EQ(renderedBytes(out), 0) << "a temporary file was left";
  EXPECT_TRUE(QDir(out).entryList({QStringLiteral("orabel_temp_*")}, QDir::Files).isEmpty());
}

}  // namespace
