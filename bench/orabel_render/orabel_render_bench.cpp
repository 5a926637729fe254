// Times a render of the same long text by the speech program (the render steps of its main window,
// one line a tick, with the real engine) against espeak-ng -w, as WAV and as MP3 (lame after
// espeak-ng), taking turns so that a busy machine weighs on both alike.
#include <core/beep.h>
#include <sapi/engine.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "shell/form1.h"

namespace {

QStringList makeLines(int count) {
  const QStringList words = {"the",   "voice", "reads",   "every",  "line",    "of",    "this",   "long",
                             "story", "while", "a",       "reader", "listens", "to",    "each",   "word",
                             "river", "stone", "morning", "under",  "green",   "hills", "people", "home"};
  QStringList lines;
  for (int line = 0; line < count; ++line) {
    QStringList sentence;
    for (int w = 0; w < 12; ++w) sentence << words[(line * 5 + w * 7) % words.size()];
    lines << sentence.join(' ') + '.';
  }
  return lines;
}

double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The program's own render, as a batch render (no beeps, no dialogs).
double renderThroughProgram(const QString& text, const QString& base, bool wav) {
  Form1 form;
  // With the timer stopped, only the explicit TimerSpeech_Timer calls below move the render
  // forward, so the loop alone decides when each line is spoken.
  form.TimerSpeech->setEnabled(false);
  form.Voice = std::make_unique<sapi::SpVoice>();
  form.Voice->setAudioOutputStream(std::make_shared<sapi::SpMemoryStream>());
  form.Speech->render(text,
                      RenderTarget{RenderKind::Batch, base, wav ? AudioFileType::Wav : AudioFileType::Mp3},
                      form.renderOptionsFromMenus());
  // The clock starts after render() has been set up, so only the ticks that speak the lines are
  // timed.
  const auto start = std::chrono::steady_clock::now();
  // The first tick runs before the state is checked, so the loop below never tests a render that
  // has not yet stepped.
  form.TimerSpeech_Timer();
  while (form.Speech->state() == State::Rendering) form.TimerSpeech_Timer();
  return seconds(std::chrono::steady_clock::now() - start);
}

// The time covers espeak-ng and, for MP3, lame and the removal of the intermediate WAV as well.
double renderThroughCommands(const QString& textFile, const QString& base, bool wav) {
  const auto start = std::chrono::steady_clock::now();
  QProcess::execute("espeak-ng", {"-v", "en-us", "-w", base + ".wav", "-f", textFile});
  if (!wav) {
    QProcess::execute("lame", {"--silent", "-q0", "--abr", "40", base + ".wav", base + ".mp3"});
    QFile::remove(base + ".wav");
  }
  return seconds(std::chrono::steady_clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform lets the main window be built without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int lineCount = argc > 1 ? std::atoi(argv[1]) : 300;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 2;
  QTemporaryDir dir;
  qputenv("REGISTRY_STORE", (dir.path() + "/registry.store").toUtf8());
  // The silent beeper stays installed until setBeeper(nullptr) at the end, which runs while quiet
  // is still alive.
  core::FakeBeeper quiet;
  core::setBeeper(&quiet);
  sapi::selectEngine(sapi::EngineKind::EspeakNg);

  // The program gets the lines joined with CRLF and espeak-ng gets them from a file joined with
  // LF, so both read the same words.
  const QStringList lines = makeLines(lineCount);
  const QString textFile = dir.path() + "/text.txt";
  QFile file(textFile);
  file.open(QIODevice::WriteOnly);
  file.write(lines.join('\n').toUtf8());
  file.close();

  // Starting at 1e300 means the first run's time always replaces it in std::min.
  double best[2][2] = {{1e300, 1e300}, {1e300, 1e300}};  // [wav/mp3][program/commands]
  for (int run = 0; run < runs; ++run) {
    for (int kind = 0; kind < 2; ++kind) {
      const bool wav = kind == 0;
      // Each run and kind writes its own files: run 1 of MP3 gives p1m and c1m.
      const QString suffix = QString::number(run) + (wav ? "w" : "m");
      best[kind][0] =
          std::min(best[kind][0], renderThroughProgram(lines.join("\r\n"), dir.path() + "/p" + suffix, wav));
      best[kind][1] =
          std::min(best[kind][1], renderThroughCommands(textFile, dir.path() + "/c" + suffix, wav));
    }
  }
  std::printf("lines: %d of 12 words, runs: %d (fastest shown)\n", lineCount, runs);
  for (int kind = 0; kind < 2; ++kind) {
    // A ratio above 1 means the program was slower: 3.00 s against 2.00 s prints 1.500.
    std::printf("%s: program %.2f s, %s %.2f s, ratio %.3f\n", kind == 0 ? "WAV" : "MP3", best[kind][0],
                kind == 0 ? "espeak-ng -w" : "espeak-ng -w + lame", best[kind][1],
                best[kind][0] / best[kind][1]);
  }
  core::setBeeper(nullptr);
  return 0;
}
