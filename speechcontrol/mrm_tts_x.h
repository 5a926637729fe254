// TMrmTTSX: the speech control as a component object. It keeps one TMrmTTS, forwards each member
// of IMrmTTSX to it, raises its events to the one connected sink of IMrmTTSXEvents, saves its
// properties to a property bag and hands its widget to a Qt container. It lives on the thread of
// the QApplication that created it; a call from any other thread answers RPC_E_WRONG_THREAD.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>

#include "com/connection_point.h"
#include "com/dispatch.h"
#include "com/error_info.h"
#include "com/property_bag.h"
#include "com/qt_widget.h"
#include "com/ref_counted.h"
#include "com/server.h"
#include "mrm_tts.h"
#include "mrm_tts_x_interface.h"

namespace mrm {

class ResizeForwarder;

class TMrmTTSX final : private com::RefCounted,
                       public com::DispatchFromType<IMrmTTSX>,
                       public com::IConnectionPointContainer,
                       public com::ISupportErrorInfo,
                       public com::IPersistPropertyBag,
                       public com::IQtWidget {
 public:
  // The class factory's creator: E_UNEXPECTED with a description without a QApplication or off
  // its thread.
  static HRESULT create(com::ServerModule& module, const com::IID& iid, void** object);

  HRESULT QueryInterface(const com::IID& iid, void** object) override;
  com::ULONG AddRef() override { return addReference(); }
  com::ULONG Release() override;

  HRESULT SpeakPlus(int32_t* StreamNo, int32_t* Value) override;
  HRESULT Speak(int32_t* Value) override;
  HRESULT Pause(int32_t* Value) override;
  HRESULT Resume(int32_t* Value) override;
  HRESULT Stop(int32_t* Value) override;
  HRESULT Skip(int32_t Amount, int32_t* Value) override;
  HRESULT WaitUntilDone(int32_t WaitTime, int32_t* Value) override;
  HRESULT GetLanguages(com::IDispatch** LangList, int32_t* Value) override;
  HRESULT GetLanguage(int32_t Ix, BSTR* Value) override;
  HRESULT GetPort(int32_t Ix, BSTR* Value) override;
  HRESULT GetPorts(com::IDispatch** PortList, int32_t* Value) override;
  HRESULT GetVoice(int32_t Ix, BSTR* Value) override;
  HRESULT GetVoices(com::IDispatch** VoiceList, int32_t* Value) override;
  HRESULT GetSpecificVoice(BSTR Gender, BSTR Age, BSTR Vendor, BSTR* Value) override;
  HRESULT GetMessage(int32_t MsgNo, BSTR* Value) override;
  HRESULT get_Animate(VARIANT_BOOL* Value) override;
  HRESULT put_Animate(VARIANT_BOOL Value) override;
  HRESULT get_ASynchronous(VARIANT_BOOL* Value) override;
  HRESULT put_ASynchronous(VARIANT_BOOL Value) override;
  HRESULT get_OutputFormat(int32_t* Value) override;
  HRESULT put_OutputFormat(int32_t Value) override;
  HRESULT get_Input(int32_t* Value) override;
  HRESULT put_Input(int32_t Value) override;
  HRESULT get_Language(BSTR* Value) override;
  HRESULT put_Language(BSTR Value) override;
  HRESULT get_Output(int32_t* Value) override;
  HRESULT put_Output(int32_t Value) override;
  HRESULT get_Port(BSTR* Value) override;
  HRESULT put_Port(BSTR Value) override;
  HRESULT get_Priority(int32_t* Value) override;
  HRESULT put_Priority(int32_t Value) override;
  HRESULT get_Rate(int32_t* Value) override;
  HRESULT put_Rate(int32_t Value) override;
  HRESULT get_SyncSpeakTimeout(int32_t* Value) override;
  HRESULT put_SyncSpeakTimeout(int32_t Value) override;
  HRESULT get_Text(BSTR* Value) override;
  HRESULT put_Text(BSTR Value) override;
  HRESULT get_InputFile(BSTR* Value) override;
  HRESULT put_InputFile(BSTR Value) override;
  HRESULT get_Voice(BSTR* Value) override;
  HRESULT put_Voice(BSTR Value) override;
  HRESULT get_Volume(int32_t* Value) override;
  HRESULT put_Volume(int32_t Value) override;
  HRESULT get_WaveFile(BSTR* Value) override;
  HRESULT put_WaveFile(BSTR Value) override;
  HRESULT get_XMLTags(VARIANT_BOOL* Value) override;
  HRESULT put_XMLTags(VARIANT_BOOL Value) override;
  HRESULT get_Color(int32_t* Value) override;
  HRESULT put_Color(int32_t Value) override;
  HRESULT get_Ctl3D(VARIANT_BOOL* Value) override;
  HRESULT put_Ctl3D(VARIANT_BOOL Value) override;
  HRESULT get_DockSite(VARIANT_BOOL* Value) override;
  HRESULT put_DockSite(VARIANT_BOOL Value) override;
  HRESULT get_DragCursor(int16_t* Value) override;
  HRESULT put_DragCursor(int16_t Value) override;
  HRESULT get_DragMode(int32_t* Value) override;
  HRESULT put_DragMode(int32_t Value) override;
  HRESULT get_Font(com::IDispatch** Value) override;
  HRESULT put_Font(com::IDispatch* Value) override;
  HRESULT putref_Font(com::IDispatch* Value) override;
  HRESULT get_UseDockManager(VARIANT_BOOL* Value) override;
  HRESULT put_UseDockManager(VARIANT_BOOL Value) override;
  HRESULT get_Visible(VARIANT_BOOL* Value) override;
  HRESULT put_Visible(VARIANT_BOOL Value) override;
  HRESULT get_DoubleBuffered(VARIANT_BOOL* Value) override;
  HRESULT put_DoubleBuffered(VARIANT_BOOL Value) override;
  HRESULT get_VisibleDockClientCount(int32_t* Value) override;
  HRESULT DrawTextBiDiModeFlagsReadingOnly(int32_t* Value) override;
  HRESULT get_Enabled(VARIANT_BOOL* Value) override;
  HRESULT put_Enabled(VARIANT_BOOL Value) override;
  HRESULT InitiateAction() override;
  HRESULT IsRightToLeft(VARIANT_BOOL* Value) override;
  HRESULT UseRightToLeftReading(VARIANT_BOOL* Value) override;
  HRESULT UseRightToLeftScrollBar(VARIANT_BOOL* Value) override;
  HRESULT get_Cursor(int16_t* Value) override;
  HRESULT put_Cursor(int16_t Value) override;
  HRESULT AboutBox() override;
  HRESULT get_Punctuate(VARIANT_BOOL* Value) override;
  HRESULT put_Punctuate(VARIANT_BOOL Value) override;

  // IConnectionPointContainer
  HRESULT EnumConnectionPoints(com::IEnumConnectionPoints** points) override;
  HRESULT FindConnectionPoint(const com::IID& iid, com::IConnectionPoint** point) override;
  // ISupportErrorInfo
  HRESULT InterfaceSupportsErrorInfo(const com::IID& iid) override;
  // IPersistPropertyBag: the properties of IMrmTTSX that have a get and a put, by name.
  HRESULT GetClassID(com::CLSID* clsid) override;
  HRESULT InitNew() override;
  HRESULT Load(com::IPropertyBag* bag, void* errorLog) override;
  HRESULT Save(com::IPropertyBag* bag, int32_t clearDirty, int32_t saveAll) override;
  // IQtWidget
  HRESULT GetWidget(QWidget** widget) override;

  TMrmTTS& control() { return *control_; }

 private:
  explicit TMrmTTSX(com::ServerModule& module);
  ~TMrmTTSX() override;

  // Runs a member's body on the control's thread, turning exceptions into error information.
  template <typename Body>
  HRESULT member(Body&& body);
  // For a member that hands a value back: E_POINTER for a null out pointer.
  template <typename T, typename Get>
  HRESULT getter(T* value, Get&& get);
  // Clears the given string collection and fills it by `lookup`, whose code becomes the value.
  HRESULT fillList(com::IDispatch** list, int32_t* value, const std::function<int32_t(QStringList&)>& lookup);
  void connectEvents();
  // Sends one event to the connected sink; nothing without one.
  void fire(com::DISPID event, std::initializer_list<com::VARIANT> arguments);
  // Gives back the reference fire() held; the last one only once the event loop runs again.
  void releaseAfterEvent();
  // The container let go of the control inside an event: its jobs stop and it hears nothing more
  // at once, as after a release outside an event; the object goes once the event loop runs again.
  void letGoInsideEvent();
  friend class ResizeForwarder;

  com::ServerModule& module_;
  std::unique_ptr<QWidget> parking_;  // the control's parent until a container takes it
  QPointer<TMrmTTS> control_;
  com::SingleSinkConnectionPoint events_;
  ResizeForwarder* resizeForwarder_ = nullptr;
  com::ULONG firing_ = 0;  // events being fired, each holding a reference
  bool letGo_ = false;

  // Inherited settings kept for the container without an effect here.
  int32_t color_;
  bool ctl3D_ = true;
  bool dockSite_ = false;
  bool useDockManager_ = false;
  bool doubleBuffered_ = false;
  int16_t dragCursor_ = -12;  // crDrag
  int32_t dragMode_ = 0;      // dmManual
  int16_t cursor_ = 0;        // crDefault
};

}  // namespace mrm
