// Times the speech control's asynchronous SpeakPlus, with XMLTags on, for three texts of the same
// size: "&" over and over (references never closed), "<ab" over and over (tags never closed) and
// plain text. The call returns once the text is read and queued; each job is stopped before the
// next. Prints the median of each and its ratio to plain text, and fails when a ratio passes 2.
//
//   markup_speak_bench [kilobytes] [runs]     (1024 and 5 by default; the fake engine unless
//                                              $SAPI_ENGINE says otherwise)
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_text.h"
#include "com/bstr.h"
#include "com/client.h"
#include "control_registration.h"
#include "mrm_tts_lib_typelib.h"
#include "mrm_tts_x_interface.h"

namespace {

using namespace com;

constexpr int32_t kOutputWaveFile = 1;
constexpr double kRatioAllowed = 2.0;

std::string repeated(const std::string& piece, size_t size) {
  std::string text;
  text.reserve(size + piece.size());
  while (text.size() < size) text += piece;
  text.resize(size);
  return text;
}

std::string ownFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  const std::string self(path, size_t(n > 0 ? n : 0));
  return self.substr(0, self.rfind('/'));
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Seconds SpeakPlus takes to return for the text; the job is stopped afterwards.
double timeSpeakPlus(mrm::IMrmTTSX& control, const std::string& text) {
  control.put_Text(Bstr(text).get());
  int32_t stream = 0, result = 0;
  const auto start = std::chrono::steady_clock::now();
  control.SpeakPlus(&stream, &result);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (result != 0) std::fprintf(stderr, "markup_speak_bench: SpeakPlus answered %d\n", result);
  control.Stop(&result);
  control.WaitUntilDone(-1, &result);
  return seconds;
}

int run(size_t size, int runs) {
  QTemporaryDir dir;
  const std::string work = dir.path().toStdString();
  setenv("REGISTRY_STORE", (work + "/registry.store").c_str(), 1);
  setenv("SAPI_ENGINE", "fake", 0);
  CoInitialize(nullptr);
  CLSID clsid{};
  ComPtr<mrm::IMrmTTSX> control;
  if (!bench::registerControl(ownFolder()) || failed(CLSIDFromProgID(mrm::kMrmTTSXProgId, &clsid)) ||
      failed(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, mrm::IID_IMrmTTSX, control.out()))) {
    std::fprintf(stderr, "markup_speak_bench: the control cannot be registered or created\n");
    return 1;
  }
  control->put_XMLTags(kVariantTrue);
  control->put_ASynchronous(kVariantTrue);
  control->put_Output(kOutputWaveFile);
  control->put_WaveFile(Bstr(work + "/out.wav").get());

  struct Kind {
    const char* name;
    std::string text;
    std::vector<double> seconds;
  };
  std::vector<Kind> kinds = {{"plain text", repeated(bench::makeText(int(size / 4)), size), {}},
                             {"\"&\" repeated", repeated("&", size), {}},
                             {"\"<ab\" repeated", repeated("<ab", size), {}}};
  for (int i = 0; i < runs; ++i)
    for (Kind& kind : kinds) kind.seconds.push_back(timeSpeakPlus(*control.get(), kind.text));

  const double plain = median(kinds[0].seconds);
  bool withinLimit = true;
  std::printf("SpeakPlus with XMLTags on, %zu bytes, median of %d runs:\n", size, runs);
  for (const Kind& kind : kinds) {
    const double ratio = median(kind.seconds) / plain;
    withinLimit = withinLimit && ratio <= kRatioAllowed;
    std::printf("  %-16s %8.3f s  %5.2f x plain text (goal <= %.1f)\n", kind.name, median(kind.seconds),
                ratio, kRatioAllowed);
  }
  control.reset();
  CoUninitialize();
  return withinLimit ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The control is a widget: it needs a GUI application and is used on its thread only.
  QApplication app(argc, argv);
  const int kilobytes = argc > 1 ? std::atoi(argv[1]) : 1024;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  return run(size_t(std::max(kilobytes, 1)) * 1024, std::max(runs, 1));
}
