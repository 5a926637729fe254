// A script host that loads the speech control itself and frees libraries nobody uses, round after
// round:
//
//   mrmtts_unload_rounds LIBMRMTTSLIB OUTPUT.wav ROUNDS
//
// Each round dlopens the library, makes a control through its class factory, speaks a sentence
// into the file whole, releases the control and asks DllCanUnloadNow, running the event loop until
// it answers S_OK (up to a minute); then it dlcloses the library and runs the event loop on. After
// the rounds, no synthesis worker of this process may be left, nor more descriptors or threads than
// after the first round. Exit status 0 when every round spoke and all that held.
#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "com/bstr.h"
#include "com/client.h"
#include "com/unknown.h"
#include "mrm_tts_lib_typelib.h"
#include "mrm_tts_x_interface.h"

using namespace com;

namespace {

constexpr int32_t kOutputWaveFile = 1;  // TOutputType otWaveFile
constexpr qint64 kUnloadBoundMs = 60000;

using GetClassObject = HRESULT (*)(const CLSID&, const IID&, void**);
using CanUnloadNow = HRESULT (*)();

int fail(int round, const char* what, uint32_t code = 0) {
  std::fprintf(stderr, "mrmtts_unload_rounds: round %d: %s (0x%08X)\n", round, what, unsigned(code));
  return 1;
}

// One pass of the event loop, with whatever was posted or deleted later.
void eventLoopPass() {
  QEventLoop loop;
  QTimer::singleShot(0, &loop, &QEventLoop::quit);
  loop.exec();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int entries(const char* folder) {
  return int(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// This process's children named engine_worker.
int workers() {
  const QByteArray self = QByteArray::number(::getpid());
  int count = 0;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat("/proc/" + entry + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    if (fields.size() > 3 && fields[1] == "(engine_worker)" && fields[3] == self) ++count;
  }
  return count;
}

int speakOnce(int round, GetClassObject getClassObject, const char* waveFile) {
  ComPtr<IClassFactory> factory;
  if (HRESULT hr = getClassObject(mrm::CLSID_MrmTTSX, IID_IClassFactory, factory.out()); failed(hr))
    return fail(round, "no class factory", hr);
  ComPtr<mrm::IMrmTTSX> control;
  if (HRESULT hr = factory->CreateInstance(nullptr, mrm::IID_IMrmTTSX, control.out()); failed(hr))
    return fail(round, "the control cannot be created", hr);
  control->put_ASynchronous(kVariantFalse);
  control->put_Output(kOutputWaveFile);
  control->put_WaveFile(Bstr(waveFile).get());
  control->put_Text(Bstr("The host loads the control, speaks, and frees it again.").get());
  int32_t stream = 0, result = 0;
  if (HRESULT hr = control->SpeakPlus(&stream, &result); failed(hr) || result != 0)
    return fail(round, "SpeakPlus failed", failed(hr) ? hr : result);
  return 0;
}

int round(int number, const char* library, const char* waveFile) {
  void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return fail(number, ::dlerror());
  auto getClassObject = reinterpret_cast<GetClassObject>(::dlsym(handle, "DllGetClassObject"));
  auto canUnloadNow = reinterpret_cast<CanUnloadNow>(::dlsym(handle, "DllCanUnloadNow"));
  if (!getClassObject || !canUnloadNow) return fail(number, "the exports are missing");
  if (int failure = speakOnce(number, getClassObject, waveFile)) return failure;
  QElapsedTimer waited;
  waited.start();
  while (canUnloadNow() != S_OK) {
    if (waited.elapsed() > kUnloadBoundMs) return fail(number, "DllCanUnloadNow never answered S_OK");
    eventLoopPass();
  }
  ::dlclose(handle);
  eventLoopPass();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 4 || std::atoi(argv[3]) < 1) {
    std::fprintf(stderr, "usage: mrmtts_unload_rounds LIBMRMTTSLIB OUTPUT.wav ROUNDS\n");
    return 2;
  }
  const int rounds = std::atoi(argv[3]);
  CoInitialize(nullptr);
  int descriptors = 0, threads = 0;
  for (int n = 1; n <= rounds; ++n) {
    if (int failure = round(n, argv[1], argv[2])) return failure;
    if (n == 1) {
      descriptors = entries("/proc/self/fd");
      threads = entries("/proc/self/task");
    }
  }
  int status = 0;
  if (int left = workers(); left > 0) status = fail(rounds, "synthesis workers were left", left);
  if (int now = entries("/proc/self/fd"); now > descriptors)
    status = fail(rounds, "descriptors were left", now);
  if (int now = entries("/proc/self/task"); now > threads) status = fail(rounds, "threads were left", now);
  CoUninitialize();
  return status;
}
