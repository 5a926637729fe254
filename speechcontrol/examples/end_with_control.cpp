// A container that ends while it still holds a speech control, the ways a program of its own may:
//
//   mrmtts_end_with_control ENDING OUTPUT.wav "text to speak" [paused]
//
//   return-static   the control in a function's static smart pointer, main returns while it speaks
//   exit-idle       the control speaks the text whole (synchronously), then exit(0)
//   exit-speaking   exit(0) while the control speaks the text into the file
//   after-main      the control in a global smart pointer, released after main returned while it speaks
//   exit-thread     another thread calls exit(0) while the control speaks the text into the file and
//                   the GUI thread handles events (a thread that waits for SIGTERM does this)
//
// With "paused" the control is paused before it speaks: its job waits in its middle however fast
// the engine is.
// Every ending exits with status 0; a job cut short leaves an old file of that name as it was.
// The control must be registered first (com_container register libmrmttslib.so).
#include <QApplication>
#include <QString>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "com/bstr.h"
#include "com/client.h"
#include "mrm_tts_lib_typelib.h"
#include "mrm_tts_x_interface.h"

using namespace com;

namespace {

constexpr int32_t kOutputWaveFile = 1;  // TOutputType otWaveFile

ComPtr<mrm::IMrmTTSX> globalControl;  // released by the exit handlers, after main

int fail(const char* what, HRESULT hr) {
  std::fprintf(stderr, "mrmtts_end_with_control: %s (0x%08X)\n", what, unsigned(hr));
  return 1;
}

// Creates the control into `control` and has it speak the text into the file.
bool paused = false;

int speak(ComPtr<mrm::IMrmTTSX>& control, const char* waveFile, const char* text, bool synchronous) {
  CLSID clsid{};
  if (HRESULT hr = CLSIDFromProgID(mrm::kMrmTTSXProgId, &clsid); failed(hr))
    return fail("the control is not registered", hr);
  if (HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, mrm::IID_IMrmTTSX, control.out());
      failed(hr))
    return fail("the control cannot be created", hr);
  control->put_ASynchronous(synchronous ? kVariantFalse : kVariantTrue);
  control->put_Output(kOutputWaveFile);
  control->put_WaveFile(Bstr(waveFile).get());
  control->put_Text(Bstr(text).get());
  int32_t stream = 0, result = 0;
  if (paused) control->Pause(&result);
  if (HRESULT hr = control->SpeakPlus(&stream, &result); failed(hr) || result != 0)
    return fail("SpeakPlus failed", failed(hr) ? hr : HRESULT(result));
  return 0;
}

int speakIntoStatic(const char* waveFile, const char* text) {
  static ComPtr<mrm::IMrmTTSX> control;
  return speak(control, waveFile, text, false);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 4 || argc > 5 || (argc == 5 && std::strcmp(argv[4], "paused") != 0)) {
    std::fprintf(stderr, "usage: mrmtts_end_with_control ENDING OUTPUT.wav \"text to speak\" [paused]\n");
    return 2;
  }
  paused = argc == 5;
  const char* ending = argv[1];
  CoInitialize(nullptr);
  ComPtr<mrm::IMrmTTSX> local;
  int status = 2;
  if (std::strcmp(ending, "return-static") == 0) {
    status = speakIntoStatic(argv[2], argv[3]);
  } else if (std::strcmp(ending, "exit-idle") == 0) {
    if (int failure = speak(local, argv[2], argv[3], true)) return failure;
    std::exit(0);
  } else if (std::strcmp(ending, "exit-speaking") == 0) {
    if (int failure = speak(local, argv[2], argv[3], false)) return failure;
    std::exit(0);
  } else if (std::strcmp(ending, "exit-thread") == 0) {
    if (int failure = speak(local, argv[2], argv[3], false)) return failure;
    // Once the event loop runs, so that the exit meets the control's events being handled.
    QTimer::singleShot(0, [] { std::thread([] { std::exit(0); }).detach(); });
    return app.exec();
  } else if (std::strcmp(ending, "after-main") == 0) {
    status = speak(globalControl, argv[2], argv[3], false);
  } else {
    std::fprintf(stderr, "mrmtts_end_with_control: no ending %s\n", ending);
  }
  CoFreeUnusedLibraries();  // the control is alive: its library stays
  CoUninitialize();
  return status;
}
