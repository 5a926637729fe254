// Renders the same text to a WAV file twice, through SpVoice (espeak-ng behind the speech API
// layer) and through the espeak-ng program, and prints both times and their ratio. The layer's
// processor time counts its synthesis worker's with this process's.
#include <sys/resource.h>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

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

struct Timing {
  double wall = 1e300;  // the fastest of the runs
  double cpu = 1e300;   // processor time of that kind of run, also the fastest
};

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
  t.wall = std::min(t.wall, seconds(std::chrono::steady_clock::now() - start));
  t.cpu = std::min(t.cpu, cpuSeconds(RUSAGE_SELF) + bench::workersProcessorSeconds() - cpu0);
  QCoreApplication::processEvents();  // deliver the queued events, outside the timing
}

void renderThroughProgram(const std::string& textFile, const std::string& wav, Timing& t) {
  const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
  const auto start = std::chrono::steady_clock::now();
  QProcess::execute("espeak-ng", {"-v", "en-us", "-w", QString::fromStdString(wav), "-f",
                                  QString::fromStdString(textFile)});
  t.wall = std::min(t.wall, seconds(std::chrono::steady_clock::now() - start));
  t.cpu = std::min(t.cpu, cpuSeconds(RUSAGE_CHILDREN) - cpu0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int words = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  QTemporaryDir dir;
  qputenv("REGISTRY_STORE", (dir.path() + "/registry.store").toUtf8());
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

  std::printf("words: %d, runs: %d (fastest shown)\n", words, runs);
  std::printf("SpVoice:      %.2f s (processor %.2f s) for %.1f s of sound\n", layer.wall, layer.cpu,
              wavSeconds(layerWav));
  std::printf("espeak-ng -w: %.2f s (processor %.2f s) for %.1f s of sound\n", program.wall, program.cpu,
              wavSeconds(cliWav));
  std::printf("ratio: %.3f (processor time: %.3f)\n", layer.wall / program.wall, layer.cpu / program.cpu);
  return 0;
}
