/*
 * Exposes TMrmTTS as a component object: create checks for a Qt GUI application and its thread
 * before building one, and the constructor parks the widget under parking_, wires its events and
 * counts the object with the server module. Each speech method and property forwards to control_
 * through member or getter, which wrap the body and hand its result back. fillList copies
 * installed languages, audio outputs or voices into a caller's string collection. QueryInterface,
 * FindConnectionPoint and GetWidget hand out the object's interfaces, its single event connection
 * point and the widget for a Qt container.
 */
#include "mrm_tts_x.h"

#include <QApplication>

#include "com/strings.h"
#include "mrm_common.h"
#include "mrm_tts_x_members.h"
#include "sapi/token.h"
#include "stream_formats.h"

namespace mrm {

using namespace com;

HRESULT TMrmTTSX::create(ServerModule& module, const IID& iid, void** object) {
  // A widget needs a GUI application, and only its thread may make one.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    setErrorDescription(IID_IClassFactory, kMrmTTSXProgId, "The speech control needs a Qt GUI application");
    return E_UNEXPECTED;
  }
  // Checked only after the first test, because the thread is read through the instance that test
  // proved non-null.
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
    setErrorDescription(IID_IClassFactory, kMrmTTSXProgId,
                        "The speech control can only be created on the GUI application's thread");
    return E_UNEXPECTED;
  }
  return guarded(IID_IClassFactory, kMrmTTSXProgId, [&] {
    auto* control = new TMrmTTSX(module);
    const HRESULT hr = control->QueryInterface(iid, object);
    // Balances the reference the object is created with, so the caller's interface holds the only
    // one; when QueryInterface refuses the iid, this release is the last and the object goes.
    control->Release();
    return hr;
  });
}

// The dispatch base takes its type information from the library's entry for IID_IMrmTTSX. Members
// start in declaration order, so parking_ exists before the body uses it.
TMrmTTSX::TMrmTTSX(ServerModule& module)
    : DispatchFromType<IMrmTTSX>(*mrmTTSLibrary().find(IID_IMrmTTSX)),
      module_(module),
      parking_(std::make_unique<QWidget>()),
      events_(*this, DIID_IMrmTTSXEvents),
      color_(int32_t(0x8000000F)) {  // the button face, as the control starts
  // Created as a child of parking_, so the widget always has a parent until a container reparents
  // it. control_ is a QPointer, so it reads null if whichever parent owns the widget deletes it.
  control_ = new TMrmTTS(parking_.get());
  // Needs control_ to exist, since it installs the handlers and the resize watcher on it.
  connectEvents();
  // Paired with objectDestroyed in the destructor.
  module_.objectCreated();
}

TMrmTTSX::~TMrmTTSX() {
  // The sink is dropped before the widget is deleted, so no event fired during that deletion
  // reaches it.
  events_.disconnect();
  // Deleting through the QPointer works whether the widget is still under parking_ or in a
  // container, and does nothing if a parent already deleted it.
  delete control_.data();  // wherever a container put it
  module_.objectDestroyed();
}

HRESULT TMrmTTSX::QueryInterface(const IID& iid, void** object) {
  if (!object) return E_POINTER;
  // IUnknown and IDispatch both answer with the IMrmTTSX pointer, so identity queries give one
  // address. Any other unknown iid clears *object and adds no reference.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IMrmTTSX) *object = static_cast<IMrmTTSX*>(this);
  else if (iid == IID_IConnectionPointContainer) *object = static_cast<IConnectionPointContainer*>(this);
  else if (iid == IID_ISupportErrorInfo) *object = static_cast<ISupportErrorInfo*>(this);
  else if (iid == IID_IPersistPropertyBag) *object = static_cast<IPersistPropertyBag*>(this);
  else if (iid == IID_IQtWidget) *object = static_cast<IQtWidget*>(this);
  else return (*object = nullptr), E_NOINTERFACE;
  // Each successful answer adds one reference for the caller to give back with Release.
  AddRef();
  return S_OK;
}

// StreamNo is in and out: it is read into a local, passed to the control, and the updated number
// is written back only after the call returns.
HRESULT TMrmTTSX::SpeakPlus(int32_t* StreamNo, int32_t* Value) {
  if (!StreamNo || !Value) return E_POINTER;
  return member([&] {
    int32_t stream = *StreamNo;
    *Value = control_->SpeakPlus(stream);
    *StreamNo = stream;
  });
}

// Speak and the other speech commands below put the control's return code in *Value through
// getter, which refuses a null out pointer.
HRESULT TMrmTTSX::Speak(int32_t* Value) {
  return getter(Value, [&] { return control_->Speak(); });
}

HRESULT TMrmTTSX::Pause(int32_t* Value) {
  return getter(Value, [&] { return control_->Pause(); });
}

HRESULT TMrmTTSX::Resume(int32_t* Value) {
  return getter(Value, [&] { return control_->Resume(); });
}

HRESULT TMrmTTSX::Stop(int32_t* Value) {
  return getter(Value, [&] { return control_->Stop(); });
}

HRESULT TMrmTTSX::Skip(int32_t Amount, int32_t* Value) {
  return getter(Value, [&] { return control_->Skip(Amount); });
}

HRESULT TMrmTTSX::WaitUntilDone(int32_t WaitTime, int32_t* Value) {
  return getter(Value, [&] { return control_->WaitUntilDone(WaitTime); });
}

HRESULT TMrmTTSX::fillList(IDispatch** list, int32_t* value, const std::function<int32_t(QStringList&)>& lookup) {
  // Both failures here come before the lookup runs, so a bad argument never touches the control or
  // the collection.
  if (!list || !*list || !value) return E_POINTER;
  ComPtr<IStrings> strings;
  if (failed((*list)->QueryInterface(IID_IStrings, strings.out()))) return E_NOINTERFACE;
  // The lookup runs before the collection is cleared, so an exception from it leaves the caller's
  // old items in place.
  return member([&] {
    QStringList items;
    *value = lookup(items);
    strings->Clear();
    for (const QString& item : items) {
      // Each string is allocated for Add and freed straight after, so this loop keeps no string of
      // its own.
      BSTR text = toBstr(item);
      strings->Add(text, nullptr);
      SysFreeString(text);
    }
  });
}

namespace {

// Collects the description of each token in the category that matches `required`, and returns
// EnumTokens' code as the list's value.
int32_t enumDescriptions(const char* category, const QString& required, QStringList& items) {
  TokenList tokens;
  const int32_t code = EnumTokens(category, required, {}, tokens);
  for (const TokenItem& token : tokens) items << token.description;
  return code;
}

}  // namespace

// Always reports 0 as the value, whatever GetInstalledLanguages finds.
HRESULT TMrmTTSX::GetLanguages(IDispatch** LangList, int32_t* Value) {
  return fillList(LangList, Value, [](QStringList& items) {
    GetInstalledLanguages(items);
    return int32_t(0);
  });
}

HRESULT TMrmTTSX::GetPorts(IDispatch** PortList, int32_t* Value) {
  return fillList(PortList, Value, [](QStringList& items) {
    return enumDescriptions(sapi::kCategoryAudioOutput, {}, items);
  });
}

// Only voices of the control's current language are listed; a language of " x " gives the filter
// "Language=x".
HRESULT TMrmTTSX::GetVoices(IDispatch** VoiceList, int32_t* Value) {
  return fillList(VoiceList, Value, [this](QStringList& items) {
    return enumDescriptions(sapi::kCategoryVoices, "Language=" + control_->Language().trimmed(), items);
  });
}

// These index lookups convert the control's QString to a new BSTR, which the caller frees.
HRESULT TMrmTTSX::GetLanguage(int32_t Ix, BSTR* Value) {
  return getter(Value, [&] { return toBstr(control_->GetLanguage(Ix)); });
}

HRESULT TMrmTTSX::GetPort(int32_t Ix, BSTR* Value) {
  return getter(Value, [&] { return toBstr(control_->GetPort(Ix)); });
}

HRESULT TMrmTTSX::GetVoice(int32_t Ix, BSTR* Value) {
  return getter(Value, [&] { return toBstr(control_->GetVoice(Ix)); });
}

HRESULT TMrmTTSX::GetSpecificVoice(BSTR Gender, BSTR Age, BSTR Vendor, BSTR* Value) {
  return getter(Value, [&] {
    return toBstr(control_->GetSpecificVoice(fromBstr(Gender), fromBstr(Age), fromBstr(Vendor)));
  });
}

HRESULT TMrmTTSX::GetMessage(int32_t MsgNo, BSTR* Value) {
  return getter(Value, [&] { return toBstr(control_->GetMessage(MsgNo)); });
}

// Properties of the control: each get and put forwards to the control's own.
HRESULT TMrmTTSX::get_Animate(VARIANT_BOOL* Value) {
  return getter(Value, [&] { return toVariantBool(control_->Animate()); });
}
HRESULT TMrmTTSX::put_Animate(VARIANT_BOOL Value) {
  return member([&] { control_->setAnimate(fromVariantBool(Value)); });
}
HRESULT TMrmTTSX::get_ASynchronous(VARIANT_BOOL* Value) {
  return getter(Value, [&] { return toVariantBool(control_->ASynchronous()); });
}
HRESULT TMrmTTSX::put_ASynchronous(VARIANT_BOOL Value) {
  return member([&] { control_->setASynchronous(fromVariantBool(Value)); });
}
HRESULT TMrmTTSX::get_OutputFormat(int32_t* Value) {
  return getter(Value, [&] { return int32_t(control_->OutputFormat()); });
}
HRESULT TMrmTTSX::put_OutputFormat(int32_t Value) {
  // Only 0 to kStreamFormatCount - 1 reach the control; any other value gives E_INVALIDARG without
  // entering member.
  if (Value < 0 || Value >= kStreamFormatCount) return E_INVALIDARG;
  return member([&] { control_->setOutputFormat(Value); });
}
HRESULT TMrmTTSX::get_Input(int32_t* Value) {
  return getter(Value, [&] { return int32_t(control_->Input()); });
}
HRESULT TMrmTTSX::put_Input(int32_t Value) {
  return member([&] { control_->setInput(TInputType(Value)); });
}
HRESULT TMrmTTSX::get_Language(BSTR* Value) {
  return getter(Value, [&] { return toBstr(control_->Language()); });
}
HRESULT TMrmTTSX::put_Language(BSTR Value) {
  return member([&] { control_->setLanguage(fromBstr(Value)); });
}
HRESULT TMrmTTSX::get_Output(int32_t* Value) {
  return getter(Value, [&] { return int32_t(control_->Output()); });
}
HRESULT TMrmTTSX::put_Output(int32_t Value) {
  return member([&] { control_->setOutput(TOutputType(Value)); });
}
HRESULT TMrmTTSX::get_Port(BSTR* Value) {
  return getter(Value, [&] { return toBstr(control_->Port()); });
}
HRESULT TMrmTTSX::put_Port(BSTR Value) {
  return member([&] { control_->setPort(fromBstr(Value)); });
}
HRESULT TMrmTTSX::get_Priority(int32_t* Value) {
  return getter(Value, [&] { return int32_t(control_->Priority()); });
}
HRESULT TMrmTTSX::put_Priority(int32_t Value) {
  return member([&] { control_->setPriority(TPriorityType(Value)); });
}
HRESULT TMrmTTSX::get_Rate(int32_t* Value) {
  return getter(Value, [&] { return int32_t(control_->Rate()); });
}
HRESULT TMrmTTSX::put_Rate(int32_t Value) {
  // The range is inclusive: 10 and -10 pass, 11 gives E_INVALIDARG.
  if (Value < -10 || Value > 10) return E_INVALIDARG;
  return member([&] { control_->setRate(Value); });
}
HRESULT TMrmTTSX::get_SyncSpeakTimeout(int32_t* Value) {
  return getter(Value, [&] { return int32_t(control_->SyncSpeakTimeout()); });
}
HRESULT TMrmTTSX::put_SyncSpeakTimeout(int32_t Value) {
  return member([&] { control_->setSyncSpeakTimeout(Value); });
}
HRESULT TMrmTTSX::get_Text(BSTR* Value) {
  return getter(Value, [&] { return toBstr(control_->Text()); });
}
HRESULT TMrmTTSX::put_Text(BSTR Value) {
  return member([&] { control_->setText(fromBstr(Value)); });
}
HRESULT TMrmTTSX::get_InputFile(BSTR* Value) {
  return getter(Value, [&] { return toBstr(control_->InputFile()); });
}
HRESULT TMrmTTSX::put_InputFile(BSTR Value) {
  return member([&] { control_->setInputFile(fromBstr(Value)); });
}
HRESULT TMrmTTSX::get_Voice(BSTR* Value) {
  return getter(Value, [&] { return toBstr(control_->Voice()); });
}
HRESULT TMrmTTSX::put_Voice(BSTR Value) {
  return member([&] { control_->setVoice(fromBstr(Value)); });
}
HRESULT TMrmTTSX::get_Volume(int32_t* Value) {
  return getter(Value, [&] { return int32_t(control_->Volume()); });
}
HRESULT TMrmTTSX::put_Volume(int32_t Value) {
  // The range is inclusive: 0 and 100 pass, 101 or -1 gives E_INVALIDARG.
  if (Value < 0 || Value > 100) return E_INVALIDARG;
  return member([&] { control_->setVolume(Value); });
}
HRESULT TMrmTTSX::get_WaveFile(BSTR* Value) {
  return getter(Value, [&] { return toBstr(control_->WaveFile()); });
}
HRESULT TMrmTTSX::put_WaveFile(BSTR Value) {
  return member([&] { control_->setWaveFile(fromBstr(Value)); });
}
HRESULT TMrmTTSX::get_XMLTags(VARIANT_BOOL* Value) {
  return getter(Value, [&] { return toVariantBool(control_->XMLTags()); });
}
HRESULT TMrmTTSX::put_XMLTags(VARIANT_BOOL Value) {
  return member([&] { control_->setXMLTags(fromVariantBool(Value)); });
}
HRESULT TMrmTTSX::get_Punctuate(VARIANT_BOOL* Value) {
  return getter(Value, [&] { return toVariantBool(control_->Punctuate()); });
}
HRESULT TMrmTTSX::put_Punctuate(VARIANT_BOOL Value) {
  return member([&] { control_->setPunctuate(fromVariantBool(Value)); });
}

HRESULT TMrmTTSX::EnumConnectionPoints(IEnumConnectionPoints** points) {
  // events_ is the only connection point listed.
  return enumerateConnectionPoints({&events_}, points);
}

HRESULT TMrmTTSX::FindConnectionPoint(const IID& iid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  // *point is already null here, so a refused iid leaves the caller nothing to release.
  if (iid != DIID_IMrmTTSXEvents) return CONNECT_E_NOCONNECTION;
  // events_ is a member, so the reference is taken on the connection point the caller will
  // release.
  events_.AddRef();
  *point = &events_;
  return S_OK;
}

HRESULT TMrmTTSX::InterfaceSupportsErrorInfo(const IID& iid) {
  // Error information is claimed for IMrmTTSX only; any other interface answers S_FALSE.
  return iid == IID_IMrmTTSX ? S_OK : S_FALSE;
}

HRESULT TMrmTTSX::GetWidget(QWidget** widget) {
  if (!widget) return E_POINTER;
  *widget = control_.data();
  return control_ ? S_OK : E_UNEXPECTED;
}

}  // namespace mrm
