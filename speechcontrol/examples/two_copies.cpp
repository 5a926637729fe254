// A host that loads two copies of the speech control's library (two files, each with dlopen and
// RTLD_LOCAL, as two plug-ins of one program that ship the control each would) and speaks with a
// control of each:
//
//   mrmtts_two_copies LIBRARY COPY WAVE_PREFIX
//
// A control of LIBRARY speaks "WAVE_PREFIX-1.wav", then one of COPY "WAVE_PREFIX-2.wav", then a second
// control of LIBRARY "WAVE_PREFIX-3.wav", each synchronously, all three controls held to the end.
// For each it prints one line:
//
//   speak N: 0xHRESULT 0xRESULT
//
// (the SpeakPlus call's answer and the job's result). Exit status 0 when both copies loaded and
// made their controls, 1 otherwise.
#include <dlfcn.h>

#include <QApplication>
#include <cstdio>
#include <string>

#include "com/bstr.h"
#include "com/client.h"
#include "com/unknown.h"
#include "mrm_tts_lib_typelib.h"
#include "mrm_tts_x_interface.h"

using namespace com;

namespace {

constexpr int32_t kOutputWaveFile = 1;  // TOutputType otWaveFile

using GetClassObject = HRESULT (*)(const CLSID&, const IID&, void**);

int fail(const char* library, const char* what, uint32_t code = 0) {
  std::fprintf(stderr, "mrmtts_two_copies: %s: %s (0x%08X)\n", library, what, unsigned(code));
  return 1;
}

// The class factory of the library at `path`, loaded for the process's life.
GetClassObject load(const char* path) {
  void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "mrmtts_two_copies: %s\n", ::dlerror());
    return nullptr;
  }
  return reinterpret_cast<GetClassObject>(::dlsym(handle, "DllGetClassObject"));
}

// A control made by the library's class factory; none (and a line on stderr) when it cannot be made.
ComPtr<mrm::IMrmTTSX> makeControl(const char* library, GetClassObject getClassObject) {
  ComPtr<IClassFactory> factory;
  ComPtr<mrm::IMrmTTSX> control;
  if (HRESULT hr = getClassObject(mrm::CLSID_MrmTTSX, IID_IClassFactory, factory.out()); failed(hr))
    fail(library, "no class factory", hr);
  else if (HRESULT hr = factory->CreateInstance(nullptr, mrm::IID_IMrmTTSX, control.out()); failed(hr))
    fail(library, "the control cannot be created", hr);
  return control;
}

void speak(int number, mrm::IMrmTTSX& control, const std::string& wavePrefix) {
  const std::string waveFile = wavePrefix + "-" + std::to_string(number) + ".wav";
  control.put_ASynchronous(kVariantFalse);
  control.put_Output(kOutputWaveFile);
  control.put_WaveFile(Bstr(waveFile.c_str()).get());
  control.put_Text(Bstr("Each copy of the control speaks or says why it cannot.").get());
  int32_t stream = 0, result = 0;
  const HRESULT hr = control.SpeakPlus(&stream, &result);
  std::printf("speak %d: 0x%08X 0x%08X\n", number, unsigned(hr), unsigned(result));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: mrmtts_two_copies LIBRARY COPY WAVE_PREFIX\n");
    return 2;
  }
  CoInitialize(nullptr);
  const GetClassObject first = load(argv[1]), second = load(argv[2]);
  if (!first) return fail(argv[1], "DllGetClassObject is missing");
  if (!second) return fail(argv[2], "DllGetClassObject is missing");
  if (first == second) return fail(argv[2], "the copy was not loaded apart from the library");
  // All three controls live to the end: the first copy holds the engine while the second speaks.
  const ComPtr<mrm::IMrmTTSX> controls[] = {makeControl(argv[1], first), makeControl(argv[2], second),
                                            makeControl(argv[1], first)};
  int status = 0;
  for (int n = 0; n < 3; ++n)
    if (controls[n])
      speak(n + 1, *controls[n].get(), argv[3]);
    else
      status = 1;
  return status;
}
