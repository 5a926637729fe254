// Renders the benchmark text to a 22 kHz 16-bit mono WAV file through the speech control as a
// container drives it (created by ProgID, OutputFormat 18, Output 1, a synchronous Speak, one
// sink hearing every event until OnInputStreamEnd), side by side with `espeak-ng -v en-us -w` on
// the same text. Each render is a process of its own, so that its peak memory is its own; the two
// take turns, so that a busy machine weighs on both alike. Prints the median ratio of wall time
// (and of processor time), the peak memory of both, the events the sink heard, whether the two
// WAV files are byte for byte the same, and the load average. The control's figures are those of
// its host and the synthesis workers the host started together (process_tree_time), as the
// machine pays for them.
//
//   control_render_bench [words] [runs]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_text.h"
#include "com/bstr.h"
#include "com/client.h"
#include "com/connection_point.h"
#include "control_registration.h"
#include "mrm_tts_lib_typelib.h"
#include "mrm_tts_x_interface.h"

extern char** environ;

namespace {

using namespace com;

constexpr int32_t kFormat22kHz16BitMono = 18;
constexpr int32_t kOutputWaveFile = 1;
constexpr const char* kRenderSwitch = "--render-through-control";

// ---- The child: one render through the control -------------------------------------------------

// Counts the control's events by their number and ends the event loop with the stream.
class CountingSink final : public IDispatch {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != mrm::DIID_IMrmTTSXEvents)
      return (*object = nullptr), E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeInfoCount(uint32_t* count) override { return (*count = 0), S_OK; }
  HRESULT GetTypeInfo(uint32_t, LCID, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, OLECHAR**, uint32_t, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID event, const IID&, LCID, uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                 uint32_t*) override {
    if (event > 0 && size_t(event) < heard.size()) ++heard[size_t(event)];
    if (event == mrm::kOnInputStreamEnd) QCoreApplication::quit();
    return S_OK;
  }
  std::array<long, mrm::kOnResize + 1> heard{};
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Speaks the text file into the WAV file and writes the event counts to the counts file.
int renderThroughControl(const std::string& textFile, const std::string& wav, const std::string& countsFile) {
  CoInitialize(nullptr);
  CLSID clsid{};
  ComPtr<mrm::IMrmTTSX> control;
  if (failed(CLSIDFromProgID(mrm::kMrmTTSXProgId, &clsid)) ||
      failed(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, mrm::IID_IMrmTTSX, control.out()))) {
    std::fprintf(stderr, "control_render_bench: the control cannot be created\n");
    return 1;
  }
  CountingSink sink;
  ComPtr<IConnectionPointContainer> points;
  ComPtr<IConnectionPoint> point;
  uint32_t cookie = 0;
  control->QueryInterface(IID_IConnectionPointContainer, points.out());
  points->FindConnectionPoint(mrm::DIID_IMrmTTSXEvents, point.outTyped());
  if (!getenv("NOSINK"))
    point->Advise(&sink, &cookie);
  else
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
  control->put_OutputFormat(kFormat22kHz16BitMono);
  control->put_Output(kOutputWaveFile);
  control->put_ASynchronous(kVariantFalse);
  control->put_Volume(100);  // espeak-ng's own (the control starts at 50)
  control->put_WaveFile(Bstr(wav).get());
  control->put_Text(Bstr(readFile(textFile)).get());
  int32_t result = 0;
  control->Speak(&result);
  if (result != 0) std::fprintf(stderr, "control_render_bench: Speak answered %d\n", result);
  QTimer::singleShot(600000, [] { QCoreApplication::exit(1); });
  const int status = QCoreApplication::exec();
  point->Unadvise(cookie);
  control.reset();
  CoUninitialize();

  std::ofstream counts(countsFile);
  long all = 0;
  for (long n : sink.heard) all += n;
  counts << all << ' ' << sink.heard[mrm::kOnWordBoundary] << ' ' << sink.heard[mrm::kOnPhoneme] << ' '
         << sink.heard[mrm::kOnViseme] << ' ' << sink.heard[mrm::kOnAudioLevel] << '\n';
  return status != 0 || result != 0;
}

// ---- The parent: turns taken, figures compared -------------------------------------------------

struct Run {
  double wall = 0;          // seconds
  double processor = 0;     // user + system seconds, of the program and every process it started
  long peakKb = 0;          // maximum resident set of the program and its processes together
  long ownPeakKb = 0;       // the program's own
  double ownProcessor = 0;  // the program's own, without the processes it reaped
};

// Runs a program to its end under process_tree_time (beside this program), which reports the
// program's own peak and its processes' with it: a child started straight from this process would
// count this process's memory as its own (the peak of a process survives its exec). Exits the
// benchmark when the program fails.
Run timed(const std::string& folder, const std::vector<std::string>& arguments, const std::string& report) {
  std::vector<std::string> all = {folder + "/process_tree_time", report};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Each run writes a few hundred MB; what the last one left dirty is put on disk first, so that
  // neither program pays for the other's write-back.
  ::sync();
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
      waitpid(pid, &status, 0) != pid) {
    std::fprintf(stderr, "control_render_bench: cannot start %s\n", argv[0]);
    std::exit(1);
  }
  Run run;
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double user = 0, system = 0, treeWall = 0;
  long processes = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      !(std::ifstream(report) >> treeWall >> run.peakKb >> user >> system >> processes >> run.ownPeakKb >>
        run.ownProcessor)) {
    std::fprintf(stderr, "control_render_bench: %s failed\n", arguments.front().c_str());
    std::exit(1);
  }
  run.processor = user + system;
  return run;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string ownPath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return std::string(path, size_t(n > 0 ? n : 0));
}

std::string loadAverage() {
  double load[3] = {};
  if (getloadavg(load, 3) != 3) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
  return text;
}

int compare(int words, int runs) {
  QTemporaryDir dir;
  const std::string work = dir.path().toStdString();
  setenv("REGISTRY_STORE", (work + "/registry.store").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string self = ownPath();
  const std::string folder = self.substr(0, self.rfind('/'));
  if (!bench::registerControl(folder)) {
    std::fprintf(stderr, "control_render_bench: libmrmttslib.so cannot be registered\n");
    return 1;
  }
  const std::string textFile = work + "/text.txt", counts = work + "/counts", report = work + "/time";
  const std::string controlWav = work + "/control.wav", engineWav = work + "/engine.wav";
  std::ofstream(textFile) << bench::makeText(words);
  const std::vector<std::string> control = {self, kRenderSwitch, textFile, controlWav, counts};
  const std::vector<std::string> engine = {"espeak-ng", "-v", "en-us", "-w", engineWav, "-f", textFile};

  const std::string loadBefore = loadAverage();
  std::vector<double> wallRatios, processorRatios, hostProcessorRatios, controlWalls, engineWalls;
  long controlPeak = 0, hostPeak = 0, enginePeak = 0;
  for (int i = 0; i < runs; ++i) {
    Run c, e;
    if (i % 2 == 0) {
      c = timed(folder, control, report);
      e = timed(folder, engine, report);
    } else {
      e = timed(folder, engine, report);
      c = timed(folder, control, report);
    }
    std::printf("run %d: control %.2f s, espeak-ng %.2f s, ratio %.3f\n", i + 1, c.wall, e.wall,
                c.wall / e.wall);
    std::fflush(stdout);
    wallRatios.push_back(c.wall / e.wall);
    processorRatios.push_back(c.processor / e.processor);
    hostProcessorRatios.push_back(c.ownProcessor / e.processor);
    controlWalls.push_back(c.wall);
    engineWalls.push_back(e.wall);
    controlPeak = std::max(controlPeak, c.peakKb);
    hostPeak = std::max(hostPeak, c.ownPeakKb);
    enginePeak = std::max(enginePeak, e.peakKb);
  }
  long all = 0, wordEvents = 0, phonemes = 0, visemes = 0, levels = 0;
  std::ifstream(counts) >> all >> wordEvents >> phonemes >> visemes >> levels;
  const std::string controlBytes = readFile(controlWav), engineBytes = readFile(engineWav);
  const size_t firstDifference = size_t(
      std::mismatch(controlBytes.begin(), controlBytes.end(), engineBytes.begin(), engineBytes.end()).first -
      controlBytes.begin());
  const bool same = controlBytes == engineBytes;

  std::printf("words: %d, runs: %d, cores: %ld, load average before: %s, after: %s\n", words, runs,
              sysconf(_SC_NPROCESSORS_ONLN), loadBefore.c_str(), loadAverage().c_str());
  std::printf(
      "through the control: %.2f s (median), %ld events heard (%ld words, %ld phonemes, %ld visemes, "
      "%ld audio levels)\n",
      median(controlWalls), all, wordEvents, phonemes, visemes, levels);
  std::printf("espeak-ng -w:        %.2f s (median)\n", median(engineWalls));
  if (same)
    std::printf("WAV files byte for byte the same: yes\n");
  else
    std::printf(
        "WAV files byte for byte the same: NO (%zu and %zu bytes, the first difference at byte %zu)\n",
        controlBytes.size(), engineBytes.size(), firstDifference);
  std::printf(
      "ratio: %.3f median of %d (goal <= 1.10), processor time ratio %.3f (host and workers over espeak-ng; "
      "the host's own process over espeak-ng %.3f)\n",
      median(wallRatios), runs, median(processorRatios), median(hostProcessorRatios));
  std::printf(
      "peak memory: host and workers %.1f MB (goal <= 48 MB; the host's own process %.1f MB), espeak-ng %.1f "
      "MB\n",
      controlPeak / 1024.0, hostPeak / 1024.0, enginePeak / 1024.0);
  return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == kRenderSwitch) {
    // The control is a widget: it needs a GUI application and is used on its thread only.
    QApplication app(argc, argv);
    return renderThroughControl(argv[2], argv[3], argv[4]);
  }
  const int words = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  return compare(words, std::max(runs, 1));
}
