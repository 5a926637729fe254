// Renders the same text to a WAV file twice, through SpVoice (espeak-ng behind the speech API
// layer) and through the espeak-ng program, taking turns, and prints the medians of both times and
// their ratios. The layer's processor time counts its synthesis worker's with this process's; the
// worker's trace tells how many times the engine synthesised a piece of the text per line of it
// (1 when nothing is spoken twice).
#include <sys/resource.h>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "audio/wav_file.h"
#include "bench_text.h"
#include "sapi/engine.h"
#include "sapi/voice.h"
#include "worker_usage.h"

namespace {

double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double wavSeconds(const std::string& path) {
  auto info = audio::readWavHeader(path);
  return info ? double(info->dataSize) / info->format.bytesPerSecond() : 0;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t half = values.size() / 2;
  return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

struct Timing {
  std::vector<double> wall, cpu;  // of each run
};

// Lines of a file: those of the text, or the engine's syntheses in the worker's trace.
long linesOf(const std::string& path) {
  std::ifstream in(path);
  long lines = 0;
  for (std::string line; std::getline(in, line);) lines += line.empty() ? 0 : 1;
  return lines;
}

// The engine's syntheses in the worker's trace: one line each, asked for or guessed.
long synthesesIn(const std::string& trace) {
  std::ifstream in(trace);
  long count = 0;
  for (std::string line; std::getline(in, line);) count += line == "asked" || line == "guess" ? 1 : 0;
  return count;
}

double cpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Renders through the speech API layer into a WAV file.
void renderThroughVoice(const std::string& text, const std::string& wav, Timing& t) {
  sapi::SpVoice voice;
  // The events the program asks for; they queue up for a UI thread that is busy rendering, as in
  // the program.
  voice.setEventInterests(sapi::SVEDefaultInterests | sapi::SVEAudioLevel);
  auto file = std::make_shared<sapi::SpFileStream>();
  file->Format.Type = audio::kFormat22kHz16BitMono;
  file->Open(QString::fromStdString(wav), sapi::SSFMCreateForWrite);
  voice.setAllowAudioOutputFormatChangesOnNextSet(false);
  voice.setAudioOutputStream(file);
  const double cpu0 = cpuSeconds(RUSAGE_SELF) + bench::workersProcessorSeconds();
  const auto start = std::chrono::steady_clock::now();
  voice.Speak(QString::fromStdString(text), sapi::SVSFDefault);
  file->Close();
  t.wall.push_back(seconds(std::chrono::steady_clock::now() - start));
  t.cpu.push_back(cpuSeconds(RUSAGE_SELF) + bench::workersProcessorSeconds() - cpu0);
  QCoreApplication::processEvents();  // deliver the queued events, outside the timing
}

void renderThroughProgram(const std::string& textFile, const std::string& wav, Timing& t) {
  const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
  const auto start = std::chrono::steady_clock::now();
  QProcess::execute("espeak-ng", {"-v", "en-us", "-w", QString::fromStdString(wav), "-f",
                                  QString::fromStdString(textFile)});
  t.wall.push_back(seconds(std::chrono::steady_clock::now() - start));
  t.cpu.push_back(cpuSeconds(RUSAGE_CHILDREN) - cpu0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int words = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  QTemporaryDir dir;
  qputenv("REGISTRY_STORE", (dir.path() + "/registry.store").toUtf8());
  // Read by the workers, which inherit it: set before the first one starts.
  const std::string trace = (dir.path() + "/worker.trace").toStdString();
  qputenv("SAPI_WORKER_TRACE", QByteArray::fromStdString(trace));
  const std::string text = bench::makeText(words);
  const std::string textFile = (dir.path() + "/text.txt").toStdString();
  std::ofstream(textFile) << text;
  const std::string layerWav = (dir.path() + "/layer.wav").toStdString();
  const std::string cliWav = (dir.path() + "/cli.wav").toStdString();

  sapi::selectEngine(sapi::EngineKind::EspeakNg);
  sapi::SpVoice().GetVoices();  // installs the voice tokens before anything is timed
  Timing layer, program;
  for (int i = 0; i < runs; ++i) {  // taking turns, so a busy machine weighs on both alike
    renderThroughVoice(text, layerWav, layer);
    renderThroughProgram(textFile, cliWav, program);
  }

  const double layerWall = median(layer.wall), layerCpu = median(layer.cpu);
  const double programWall = median(program.wall), programCpu = median(program.cpu);
  std::printf("words: %d, lines: %ld, runs: %d (medians shown)\n", words, linesOf(textFile), runs);
  std::printf("SpVoice:      %.2f s (processor %.2f s) for %.1f s of sound\n", layerWall, layerCpu,
              wavSeconds(layerWav));
  std::printf("espeak-ng -w: %.2f s (processor %.2f s) for %.1f s of sound\n", programWall, programCpu,
              wavSeconds(cliWav));
  std::printf("ratio: %.3f (processor time: %.3f)\n", layerWall / programWall, layerCpu / programCpu);
  // One Speak of the whole text: its lines are no requests of their own.
  const double syntheses = double(synthesesIn(trace)) / double(std::max(1, runs));
  std::printf("engine syntheses per run: %.1f for the %ld lines (%.3f per line)\n", syntheses,
              linesOf(textFile), syntheses / double(std::max(1L, linesOf(textFile))));
  return 0;
}
