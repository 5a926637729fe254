// IMrmTTSX: the speech control's dual interface. The members sit in the object's table in this
// order from slot 7 on, matching the MrmTTSLib type library; every member answers an HRESULT and
// hands its value back through the last (retval) parameter.
#pragma once

#include "com/unknown.h"

namespace mrm {

using com::BSTR;
using com::HRESULT;
using com::VARIANT_BOOL;

// A pure interface laid over com::IDispatch, whose methods take the slots before SpeakPlus, so the
// declaration order here is the slot order and must match the type library; inserting, removing or
// reordering a member shifts every later slot and breaks any client that calls by slot.
struct IMrmTTSX : com::IDispatch {
  // StreamNo is a second out pointer ahead of the retval Value, through which the call hands back
  // a stream number.
  virtual HRESULT SpeakPlus(int32_t* StreamNo, int32_t* Value) = 0;  // slot 7
  virtual HRESULT Speak(int32_t* Value) = 0;
  virtual HRESULT Pause(int32_t* Value) = 0;
  virtual HRESULT Resume(int32_t* Value) = 0;
  virtual HRESULT Stop(int32_t* Value) = 0;
  virtual HRESULT Skip(int32_t Amount, int32_t* Value) = 0;  // slot 12
  virtual HRESULT WaitUntilDone(int32_t WaitTime, int32_t* Value) = 0;
  // Each list getter hands a dispatch object out through its first pointer, besides the int32
  // retval; the single-item getters beside them take an index Ix and answer a BSTR.
  virtual HRESULT GetLanguages(com::IDispatch** LangList, int32_t* Value) = 0;
  virtual HRESULT GetLanguage(int32_t Ix, BSTR* Value) = 0;
  virtual HRESULT GetPort(int32_t Ix, BSTR* Value) = 0;
  virtual HRESULT GetPorts(com::IDispatch** PortList, int32_t* Value) = 0;
  virtual HRESULT GetVoice(int32_t Ix, BSTR* Value) = 0;
  virtual HRESULT GetVoices(com::IDispatch** VoiceList, int32_t* Value) = 0;
  // Takes three BSTR inputs and answers a BSTR; under COM's BSTR rule, the caller frees a BSTR it
  // receives through an out pointer.
  virtual HRESULT GetSpecificVoice(BSTR Gender, BSTR Age, BSTR Vendor, BSTR* Value) = 0;
  virtual HRESULT GetMessage(int32_t MsgNo, BSTR* Value) = 0;  // slot 21
  // From here most properties come as pairs: get_ fills a pointer and put_ takes the value. A pair
  // whose get has one plain-valued parameter in the type library and a put on the same dispid is
  // saved and loaded by name in mrm_tts_x_persist.cpp, in this order, so Language is set before
  // Voice on load.
  virtual HRESULT get_Animate(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_Animate(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_ASynchronous(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_ASynchronous(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_OutputFormat(int32_t* Value) = 0;
  virtual HRESULT put_OutputFormat(int32_t Value) = 0;
  virtual HRESULT get_Input(int32_t* Value) = 0;
  virtual HRESULT put_Input(int32_t Value) = 0;
  virtual HRESULT get_Language(BSTR* Value) = 0;
  virtual HRESULT put_Language(BSTR Value) = 0;
  virtual HRESULT get_Output(int32_t* Value) = 0;
  virtual HRESULT put_Output(int32_t Value) = 0;
  virtual HRESULT get_Port(BSTR* Value) = 0;
  virtual HRESULT put_Port(BSTR Value) = 0;
  virtual HRESULT get_Priority(int32_t* Value) = 0;
  virtual HRESULT put_Priority(int32_t Value) = 0;
  virtual HRESULT get_Rate(int32_t* Value) = 0;
  virtual HRESULT put_Rate(int32_t Value) = 0;
  virtual HRESULT get_SyncSpeakTimeout(int32_t* Value) = 0;
  virtual HRESULT put_SyncSpeakTimeout(int32_t Value) = 0;
  virtual HRESULT get_Text(BSTR* Value) = 0;
  virtual HRESULT put_Text(BSTR Value) = 0;
  virtual HRESULT get_InputFile(BSTR* Value) = 0;
  virtual HRESULT put_InputFile(BSTR Value) = 0;
  virtual HRESULT get_Voice(BSTR* Value) = 0;
  virtual HRESULT put_Voice(BSTR Value) = 0;
  virtual HRESULT get_Volume(int32_t* Value) = 0;
  virtual HRESULT put_Volume(int32_t Value) = 0;
  virtual HRESULT get_WaveFile(BSTR* Value) = 0;
  virtual HRESULT put_WaveFile(BSTR Value) = 0;
  virtual HRESULT get_XMLTags(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_XMLTags(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_Color(int32_t* Value) = 0;  // slot 54
  virtual HRESULT put_Color(int32_t Value) = 0;
  virtual HRESULT get_Ctl3D(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_Ctl3D(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_DockSite(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_DockSite(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_DragCursor(int16_t* Value) = 0;
  virtual HRESULT put_DragCursor(int16_t Value) = 0;
  virtual HRESULT get_DragMode(int32_t* Value) = 0;
  virtual HRESULT put_DragMode(int32_t Value) = 0;
  // Font's value is a dispatch object, so persistence skips it; putref_Font is a third,
  // by-reference put on the same property.
  virtual HRESULT get_Font(com::IDispatch** Value) = 0;
  virtual HRESULT put_Font(com::IDispatch* Value) = 0;
  virtual HRESULT putref_Font(com::IDispatch* Value) = 0;
  virtual HRESULT get_UseDockManager(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_UseDockManager(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_Visible(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_Visible(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_DoubleBuffered(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_DoubleBuffered(VARIANT_BOOL Value) = 0;
  // A get with no put, so it is read-only and never persisted.
  virtual HRESULT get_VisibleDockClientCount(int32_t* Value) = 0;
  virtual HRESULT DrawTextBiDiModeFlagsReadingOnly(int32_t* Value) = 0;
  virtual HRESULT get_Enabled(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_Enabled(VARIANT_BOOL Value) = 0;
  // Takes no arguments and answers only its HRESULT, like AboutBox.
  virtual HRESULT InitiateAction() = 0;
  virtual HRESULT IsRightToLeft(VARIANT_BOOL* Value) = 0;
  virtual HRESULT UseRightToLeftReading(VARIANT_BOOL* Value) = 0;
  virtual HRESULT UseRightToLeftScrollBar(VARIANT_BOOL* Value) = 0;
  virtual HRESULT get_Cursor(int16_t* Value) = 0;
  virtual HRESULT put_Cursor(int16_t Value) = 0;
  virtual HRESULT AboutBox() = 0;  // slot 83
  virtual HRESULT get_Punctuate(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_Punctuate(VARIANT_BOOL Value) = 0;  // slot 85

 protected:
  // Protected and non-virtual, so an IMrmTTSX pointer cannot be deleted directly; the object's
  // lifetime stays with the implementing class.
  ~IMrmTTSX() = default;
};

}  // namespace mrm
