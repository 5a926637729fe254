// Times what the main window does for one word event while tracking is on: the word selected and
// scrolled into view in the editor (the speech controller's selectWord), and the window's repaint,
// for a line of 1 KB and one of 1 MB, with word wrap off and on, at the line's start, middle and
// end. Each event's time is the median of `events` words in a row. A shown window on the offscreen
// platform paints as on a screen.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "shell/form1.h"

namespace {

// One line of words, `bytes` characters long.
QString lineOf(qsizetype bytes) {
  static const char* const kWords[] = {"river", "morning", "stone",  "reads",
                                       "seven", "green",   "travel", "people"};
  QString line;
  line.reserve(bytes + 16);
  for (int i = 0; line.size() < bytes; ++i) line += QLatin1String(kWords[i % 8]) + QLatin1Char(' ');
  line.truncate(bytes);
  return line;
}

// The starts of `count` words from `from` on.
std::vector<int> wordStarts(const QString& line, int from, int count) {
  std::vector<int> starts;
  for (int i = from; i < line.size() && int(starts.size()) < count; ++i)
    if (i == 0 || line[i - 1] == u' ') starts.push_back(i);
  return starts;
}

// Milliseconds of each word event at `from`: the median and the slowest.
std::pair<double, double> timeEvents(Form1& form, const QString& line, int from, int events) {
  std::vector<double> times;
  for (int start : wordStarts(line, from, events)) {
    const int length = int(line.indexOf(u' ', start)) - start;
    QElapsedTimer timer;
    timer.start();
    form.editorView().selectWord(start, std::max(length, 1));
    // The repaint the selection asked for, as the event loop runs it before the next event.
    QApplication::processEvents();
    times.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.back()};
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int events = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  Form1 form;
  form.controls().TimerSpeech->setEnabled(false);
  form.controls().CheckTracking->setValue(1);
  form.resize(900, 700);
  form.show();
  QApplication::processEvents();

  std::printf("%-8s %-5s %-7s %12s %12s\n", "line", "wrap", "where", "median ms", "slowest ms");
  for (const qsizetype bytes : {qsizetype(1024), qsizetype(1024 * 1024)}) {
    const QString line = lineOf(bytes);
    for (const bool wrap : {false, true}) {
      form.controls().Text1->setWordWrap(wrap);
      form.controls().Text1->setBufferSize(0);
      form.controls().Text1->setText(line);
      QApplication::processEvents();
      const struct {
        const char* name;
        int from;
      } places[] = {{"start", 0}, {"middle", int(line.size() / 2)}, {"end", int(line.size()) - 40 * events}};
      for (const auto& place : places) {
        const auto [median, slowest] = timeEvents(form, line, std::max(0, place.from), events);
        std::printf("%-8s %-5s %-7s %12.3f %12.3f\n", bytes < 2048 ? "1 KB" : "1 MB", wrap ? "on" : "off",
                    place.name, median, slowest);
        std::fflush(stdout);
      }
    }
  }
  return 0;
}
