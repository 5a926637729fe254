// A container that forks after it has used a speech control, as a server that forks its workers
// does:
//
//   mrmtts_fork_with_control PARENT PARENT.wav CHILD [CHILD.wav]
//
//   PARENT idle       the parent's control speaks its text into PARENT.wav whole, then the parent forks
//          speaking   the parent forks while its control speaks the text into PARENT.wav
//   CHILD  none       no fork
//          exit       the child calls exit(0) at once
//          speak      the child makes a control of its own, speaks into CHILD.wav whole, then exit(0)
//          hang       the child prints "child PID" and waits until it is killed; the parent prints
//                     "worker PID" for each synthesis worker it started and kills itself
//
// The parent waits for the child (up to a minute, then it kills it and fails), then for its own job.
// Exit status 0 when the child ended with 0 and every job was spoken whole.
// The control must be registered first (com_container register libmrmttslib.so).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "com/bstr.h"
#include "com/client.h"
#include "mrm_tts_lib_typelib.h"
#include "mrm_tts_x_interface.h"

using namespace com;

namespace {

constexpr int32_t kOutputWaveFile = 1;  // TOutputType otWaveFile
constexpr auto kChildBound = std::chrono::minutes(5);
constexpr char kParentText[] =
    "The parent speaks this text while it forks. It has a few sentences, so that the fork comes in "
    "their middle. Each of them is spoken into the parent's own file. The child owns none of them.";
constexpr char kChildText[] = "The child speaks with a control of its own.";

int fail(const char* who, const char* what, uint32_t code) {
  std::fprintf(stderr, "mrmtts_fork_with_control (%s): %s (0x%08X)\n", who, what, unsigned(code));
  return 1;
}

// Creates a control and has it speak the text into the file; `synchronous` waits until it is whole.
int speak(const char* who, ComPtr<mrm::IMrmTTSX>& control, const char* waveFile, const char* text,
          bool synchronous) {
  CLSID clsid{};
  if (HRESULT hr = CLSIDFromProgID(mrm::kMrmTTSXProgId, &clsid); failed(hr))
    return fail(who, "the control is not registered", hr);
  if (HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, mrm::IID_IMrmTTSX, control.out());
      failed(hr))
    return fail(who, "the control cannot be created", hr);
  control->put_ASynchronous(synchronous ? kVariantFalse : kVariantTrue);
  control->put_Output(kOutputWaveFile);
  control->put_WaveFile(Bstr(waveFile).get());
  control->put_Text(Bstr(text).get());
  int32_t stream = 0, result = 0;
  if (HRESULT hr = control->SpeakPlus(&stream, &result); failed(hr) || result != 0)
    return fail(who, "SpeakPlus failed", failed(hr) ? hr : result);
  return 0;
}

// The synthesis workers this process started: its children named engine_worker.
QStringList workers() {
  const QByteArray self = QByteArray::number(::getpid());
  QStringList found;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat("/proc/" + entry + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    if (fields.size() > 3 && fields[1] == "(engine_worker)" && fields[3] == self) found << entry;
  }
  return found;
}

// Prints the workers once the job has started one (up to the bound).
void printWorkers() {
  const auto giveUp = std::chrono::steady_clock::now() + kChildBound;
  QStringList found = workers();
  for (; found.isEmpty() && std::chrono::steady_clock::now() < giveUp; found = workers())
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (const QString& worker : found) std::printf("worker %s\n", worker.toUtf8().constData());
  std::fflush(stdout);
}

[[noreturn]] void runChild(const char* role, const char* waveFile) {
  if (std::strcmp(role, "hang") == 0) {
    std::printf("child %d\n", int(::getpid()));
    std::fflush(stdout);
    for (;;) ::pause();
  }
  if (std::strcmp(role, "speak") == 0) {
    ComPtr<mrm::IMrmTTSX> own;
    if (speak("child", own, waveFile, kChildText, true) != 0) std::exit(1);
  }
  std::exit(0);
}

// The child's status; it is killed when it does not end within the bound.
int awaitChild(pid_t child) {
  const auto giveUp = std::chrono::steady_clock::now() + kChildBound;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > giveUp) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return fail("parent", "the child did not end", 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  return fail("parent", "the child failed", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool idle = argc >= 4 && std::strcmp(argv[1], "idle") == 0;
  const char* child = argc >= 4 ? argv[3] : "";
  const bool known = std::strcmp(child, "none") == 0 || std::strcmp(child, "exit") == 0 ||
                     std::strcmp(child, "hang") == 0 || (std::strcmp(child, "speak") == 0 && argc == 5);
  if (argc < 4 || argc > 5 || (!idle && std::strcmp(argv[1], "speaking") != 0) || !known) {
    std::fprintf(
        stderr,
        "usage: mrmtts_fork_with_control idle|speaking PARENT.wav none|exit|speak|hang [CHILD.wav]\n");
    return 2;
  }
  CoInitialize(nullptr);
  ComPtr<mrm::IMrmTTSX> control;
  if (int failure = speak("parent", control, argv[2], kParentText, idle)) return failure;
  if (std::strcmp(child, "none") == 0) {
  } else if (std::strcmp(child, "hang") == 0) {
    if (::fork() == 0) runChild(child, nullptr);
    printWorkers();
    ::raise(SIGKILL);
  } else {
    const pid_t pid = ::fork();
    if (pid < 0) return fail("parent", "fork failed", errno);
    if (pid == 0) runChild(child, argc == 5 ? argv[4] : nullptr);
    if (int failure = awaitChild(pid)) return failure;
  }
  int32_t result = 0;
  if (HRESULT hr = control->WaitUntilDone(-1, &result); failed(hr) || result != 0)
    return fail("parent", "the parent's job failed", failed(hr) ? hr : result);
  control.reset();
  CoFreeUnusedLibraries();
  CoUninitialize();
  return 0;
}
