// Separates the engine's own cost per call from ours: synthesises a text file with espeak-ng once
// as a whole and once line by line, the way the speech API stand-in calls it, and prints the
// processor time of each, writing the sound to /dev/null as the engine hands it over.
//
//   espeak_calls book.txt [phoneme-events 0|1] [buffer-ms] [whole|lines|parameters]
// With a last argument it runs only that way, for `perf stat` to count its instructions.
#include <espeak-ng/speak_lib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::FILE* sink = nullptr;

int onSynth(short* wav, int count, espeak_EVENT*) {
  if (wav && count > 0) std::fwrite(wav, sizeof(short), size_t(count), sink);
  return 0;
}

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void synth(const std::string& text, unsigned flags) {
  espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | flags, nullptr, nullptr);
}

const char* only = nullptr;

template <class F>
void timed(const char* name, const char* label, F run) {
  if (only && std::string(only) != name) return;
  const double start = cpuSeconds();
  run();
  std::printf("%-44s %6.3f s\n", label, cpuSeconds() - start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: espeak_calls text-file [phoneme-events 0|1] [buffer-ms] [whole|lines|parameters]\n");
    return 2;
  }
  const bool phonemes = argc > 2 && std::atoi(argv[2]) != 0;
  const int bufferMs = argc > 3 ? std::atoi(argv[3]) : 0;
  only = argc > 4 ? argv[4] : nullptr;
  std::ifstream in(argv[1]);
  std::vector<std::string> lines;
  std::string whole;
  for (std::string line; std::getline(in, line);) {
    whole += line + "\n";
    lines.push_back(line);
  }
  sink = std::fopen("/dev/null", "wb");
  if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, bufferMs, nullptr,
                        espeakINITIALIZE_DONT_EXIT | (phonemes ? espeakINITIALIZE_PHONEME_EVENTS : 0)) <= 0)
    return 1;
  espeak_SetSynthCallback(onSynth);
  espeak_SetVoiceByName("en-us");
  std::printf("%zu lines; phoneme events %s; buffer %d ms\n", lines.size(), phonemes ? "on" : "off", bufferMs);
  timed("whole", "whole text, one call", [&] { synth(whole, espeakENDPAUSE); });
  timed("lines", "line by line", [&] {
    for (const std::string& line : lines) synth(line, espeakENDPAUSE);
  });
  timed("parameters", "line by line, parameters set at every call", [&] {
    for (const std::string& line : lines) {
      espeak_SetParameter(espeakRATE, espeakRATE_NORMAL, 0);
      espeak_SetParameter(espeakVOLUME, 100, 0);
      espeak_SetParameter(espeakPITCH, 50, 0);
      espeak_SetParameter(espeakPUNCTUATION, espeakPUNCT_NONE, 0);
      synth(line, espeakENDPAUSE);
    }
  });
  return 0;
}
