// A container of the speech control in one file: it creates the control by its ProgID, speaks a
// sentence into a WAV file, prints every word as it is spoken, and releases the control.
//
//   mrmtts_speak_to_wave OUTPUT.wav ["text to speak"]
//
// The control must be registered first (com_container register libmrmttslib.so).
#include <QApplication>
#include <QString>
#include <QTimer>
#include <cstdio>

#include "com/bstr.h"
#include "com/client.h"
#include "com/connection_point.h"
#include "mrm_tts_lib_typelib.h"
#include "mrm_tts_x_interface.h"

using namespace com;

namespace {

constexpr int32_t kOutputWaveFile = 1;  // TOutputType otWaveFile
constexpr int kGiveUpAfterMs = 60000;

// Receives the control's events (IMrmTTSXEvents is a dispatch interface): prints each word and
// ends the event loop when the stream ends. It lives on main's stack, so counts are only kept.
class WordPrinter final : public IDispatch {
 public:
  explicit WordPrinter(QString text) : text_(std::move(text)) {}

  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != mrm::DIID_IMrmTTSXEvents)
      return (*object = nullptr), E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override { return --references_; }
  HRESULT GetTypeInfoCount(uint32_t* count) override { return (*count = 0), S_OK; }
  HRESULT GetTypeInfo(uint32_t, LCID, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, OLECHAR**, uint32_t, LCID, DISPID*) override { return E_NOTIMPL; }

  // Arguments arrive last first: rgvarg[cArgs - 1] is the event's first parameter.
  HRESULT Invoke(DISPID event, const IID&, LCID, uint16_t, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                 uint32_t*) override {
    auto argument = [&](uint32_t index) { return params->rgvarg[params->cArgs - 1 - index].lVal; };
    if (event == mrm::kOnWordBoundary) {  // (StreamNo, WordLength, WordOffset)
      const int length = argument(1), offset = argument(2);
      std::printf("word %d %d \"%s\"\n", offset, length, qPrintable(text_.mid(offset, length)));
    } else if (event == mrm::kOnInputStreamEnd) {  // (StreamNo)
      std::printf("end of stream %d\n", argument(0));
      QCoreApplication::quit();
    }
    return S_OK;
  }

 private:
  QString text_;
  ULONG references_ = 0;
};

// Walks the control's connection points to the one of its events.
ComPtr<IConnectionPoint> eventsPoint(IUnknown* control) {
  ComPtr<IConnectionPointContainer> container;
  ComPtr<IEnumConnectionPoints> points;
  ComPtr<IConnectionPoint> point;
  if (failed(control->QueryInterface(IID_IConnectionPointContainer, container.out())) ||
      failed(container->EnumConnectionPoints(points.outTyped())))
    return point;
  while (points->Next(1, point.outTyped(), nullptr) == S_OK) {
    IID iid{};
    if (succeeded(point->GetConnectionInterface(&iid)) && iid == mrm::DIID_IMrmTTSXEvents) return point;
  }
  point.reset();
  return point;
}

int fail(const char* what, HRESULT hr) {
  std::fprintf(stderr, "mrmtts_speak_to_wave: %s (0x%08X)\n", what, unsigned(hr));
  return 1;
}

int speak(const char* waveFile, const QString& text) {
  CLSID clsid{};
  if (HRESULT hr = CLSIDFromProgID(mrm::kMrmTTSXProgId, &clsid); failed(hr))
    return fail("the control is not registered", hr);
  ComPtr<mrm::IMrmTTSX> control;
  if (HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, mrm::IID_IMrmTTSX, control.out());
      failed(hr))
    return fail("the control cannot be created", hr);

  WordPrinter printer(text);
  ComPtr<IConnectionPoint> point = eventsPoint(control.get());
  uint32_t cookie = 0;
  if (!point || failed(point->Advise(&printer, &cookie))) return fail("no events", E_FAIL);

  control->put_Output(kOutputWaveFile);
  control->put_WaveFile(Bstr(waveFile).get());
  control->put_Text(Bstr(text.toStdString()).get());
  int32_t stream = 0, result = 0;
  if (HRESULT hr = control->SpeakPlus(&stream, &result); failed(hr) || result != 0)
    return fail("SpeakPlus failed", failed(hr) ? hr : HRESULT(result));

  // The events come only while the event loop runs.
  bool gaveUp = false;
  QTimer::singleShot(kGiveUpAfterMs, [&] {
    gaveUp = true;
    QCoreApplication::quit();
  });
  QCoreApplication::exec();

  point->Unadvise(cookie);
  if (gaveUp) return fail("the stream did not end", E_FAIL);
  // A job that could not be spoken whole (a full disk, a failed engine) still ends its stream: its
  // result is asked for, and a failure leaves no file behind.
  int32_t done = 0;
  if (HRESULT hr = control->WaitUntilDone(kGiveUpAfterMs, &done); failed(hr) || done != 0)
    return fail("the job failed", failed(hr) ? hr : HRESULT(done));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The control is a widget: it needs a GUI application and is used on its thread only.
  QApplication app(argc, argv);
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: mrmtts_speak_to_wave OUTPUT.wav [\"text to speak\"]\n");
    return 2;
  }
  const QString text =
      argc == 3 ? QString::fromLocal8Bit(argv[2]) : "Hello there. This is the speech control.";
  CoInitialize(nullptr);  // before any creation: else every creation answers CO_E_NOTINITIALIZED
  const int status = speak(argv[1], text);  // the control is released when speak returns
  CoFreeUnusedLibraries();
  CoUninitialize();
  return status;
}
