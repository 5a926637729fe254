// Renders the same text to a 22 kHz 16-bit mono WAV file twice: through SpVoice alone, and through
// the speech control as a container drives it (created by ProgID, OutputFormat 18, Output 1, a
// synchronous Speak, a sink counting word events until OnInputStreamEnd). Prints both times, their
// ratio and the events per second. Both run espeak-ng.
#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <string>

#include "audio/wav_file.h"
#include "bench_text.h"
#include "com/client.h"
#include "com/connection_point.h"
#include "com/dispatch.h"
#include "sapi/engine.h"
#include "sapi/voice.h"

namespace {

using namespace com;

constexpr int32_t kFormat22kHz16BitMono = 18;

double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double wavSeconds(const std::string& path) {
  auto info = audio::readWavHeader(path);
  return info ? double(info->dataSize) / info->format.bytesPerSecond() : 0;
}

std::string ownFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  const std::string p(path, size_t(n > 0 ? n : 0));
  return p.substr(0, p.rfind('/'));
}

double renderThroughVoice(const std::string& text, const std::string& wav) {
  sapi::SpVoice voice;
  auto file = std::make_shared<sapi::SpFileStream>();
  file->Format.Type = audio::kFormat22kHz16BitMono;
  file->Open(QString::fromStdString(wav), sapi::SSFMCreateForWrite);
  voice.setAllowAudioOutputFormatChangesOnNextSet(false);
  voice.setAudioOutputStream(file);
  const auto start = std::chrono::steady_clock::now();
  voice.Speak(QString::fromStdString(text), sapi::SVSFDefault);
  file->Close();
  const double wall = seconds(std::chrono::steady_clock::now() - start);
  QCoreApplication::processEvents();
  return wall;
}

// Counts word events and notes the end of the stream.
class CountingSink final : public IDispatch {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (iid != IID_IUnknown && iid != IID_IDispatch) return (*object = nullptr), E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeInfoCount(uint32_t* count) override { return (*count = 0), S_OK; }
  HRESULT GetTypeInfo(uint32_t, LCID, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, OLECHAR**, uint32_t, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID member, const IID&, LCID, uint16_t, DISPPARAMS*, VARIANT*, EXCEPINFO*, uint32_t*) override {
    if (member == kOnWordBoundary) ++words;
    if (member == kOnInputStreamEnd) ended = true;
    return S_OK;
  }
  static constexpr DISPID kOnWordBoundary = 3;
  static constexpr DISPID kOnInputStreamEnd = 10;
  long words = 0;
  bool ended = false;
};

DISPID idOf(IDispatch* object, const char16_t* name) {
  OLECHAR* names[] = {const_cast<OLECHAR*>(name)};
  DISPID id = DISPID_UNKNOWN;
  object->GetIDsOfNames(IID_IDispatch, names, 1, 0, &id);
  return id;
}

void put(IDispatch* object, const char16_t* name, VARIANT value) {
  invokeWithArguments(object, idOf(object, name), DISPATCH_PROPERTYPUT, {&value, 1}, nullptr, nullptr, nullptr);
  VariantClear(&value);
}

struct ControlRun {
  double wall = 0;
  long words = 0;
};

ControlRun renderThroughControl(const std::string& text, const std::string& wav) {
  CLSID clsid;
  ComPtr<IDispatch> control;
  if (failed(CLSIDFromProgID("MrmTTSLib.MrmTTSX", &clsid)) ||
      failed(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.out()))) {
    std::fprintf(stderr, "control_render_bench: the control cannot be created\n");
    std::exit(1);
  }
  CountingSink sink;
  ComPtr<IConnectionPointContainer> points;
  ComPtr<IConnectionPoint> point;
  uint32_t cookie = 0;
  control->QueryInterface(IID_IConnectionPointContainer, points.out());
  points->FindConnectionPoint({0x7F3BFBFD, 0x144F, 0x4FC7, {0x8A, 0x2A, 0x39, 0x63, 0x9A, 0xD8, 0x61, 0xAA}},
                              point.outTyped());
  point->Advise(&sink, &cookie);
  put(control.get(), u"OutputFormat", variantFromI4(kFormat22kHz16BitMono));
  put(control.get(), u"Output", variantFromI4(1));
  put(control.get(), u"ASynchronous", variantFromBool(false));
  put(control.get(), u"WaveFile", variantFromUtf8(wav));
  put(control.get(), u"Text", variantFromUtf8(text));

  const auto start = std::chrono::steady_clock::now();
  Variant result;
  invokeWithArguments(control.get(), idOf(control.get(), u"Speak"), DISPATCH_METHOD, {}, result.get(), nullptr,
                      nullptr);
  while (!sink.ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ControlRun run{seconds(std::chrono::steady_clock::now() - start), sink.words};
  if (result.get()->lVal != 0) std::fprintf(stderr, "control_render_bench: Speak answered %d\n", result.get()->lVal);
  point->Unadvise(cookie);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int words = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  QTemporaryDir dir;
  qputenv("REGISTRY_STORE", (dir.path() + "/registry.store").toUtf8());
  const std::string text = bench::makeText(words);
  const std::string voiceWav = (dir.path() + "/voice.wav").toStdString();
  const std::string controlWav = (dir.path() + "/control.wav").toStdString();

  // Registered as a user would, then created by ProgID as com_container does.
  void* library = dlopen((ownFolder() + "/libmrmttslib.so").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  auto registerServer = library ? reinterpret_cast<HRESULT (*)()>(dlsym(library, "DllRegisterServer")) : nullptr;
  if (!registerServer || failed(registerServer())) {
    std::fprintf(stderr, "control_render_bench: libmrmttslib.so cannot be registered\n");
    return 1;
  }
  CoInitialize(nullptr);
  sapi::selectEngine(sapi::EngineKind::EspeakNg);
  sapi::SpVoice().GetVoices();  // installs the voice tokens before anything is timed

  double voiceBest = 1e300;
  ControlRun controlBest{1e300, 0};
  for (int i = 0; i < runs; ++i) {  // taking turns, so a busy machine weighs on both alike
    voiceBest = std::min(voiceBest, renderThroughVoice(text, voiceWav));
    const ControlRun run = renderThroughControl(text, controlWav);
    if (run.wall < controlBest.wall) controlBest = run;
  }
  CoUninitialize();

  std::printf("words: %d, runs: %d (fastest shown), cores: %ld\n", words, runs, sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("SpVoice:          %.2f s for %.1f s of sound\n", voiceBest, wavSeconds(voiceWav));
  std::printf("through control:  %.2f s for %.1f s of sound, %ld word events (%.0f per second)\n", controlBest.wall,
              wavSeconds(controlWav), controlBest.words, controlBest.words / controlBest.wall);
  std::printf("ratio: %.3f (goal <= 1.05)\n", controlBest.wall / voiceBest);
  return 0;
}
