/*
 * Builds, on first use, a description of the MrmTTSLib type library from builder calls.
 * controlInterface lists the dual interface's methods and properties with their dispatch ids.
 * eventsInterface lists the event dispinterface under the MrmTTSXEvent ids. streamFormats turns
 * the stream-format names into an enumeration. buildLibrary gathers these with the class and four
 * fixed enumerations, and mrmTTSLibrary keeps the result in a function-local static so every
 * caller gets the same object.
 */
#include "mrm_tts_lib_typelib.h"

#include "stream_formats.h"

namespace mrm {
namespace {

using namespace com;

// clang-format off
constexpr GUID kTxSpStreamFormat{0x4FF34F16, 0x8D72, 0x448E, {0x95, 0x01, 0x42, 0xCC, 0x7B, 0x42, 0xFA, 0xA6}};
// Each of these ids is passed to enumeration() for the type named after it in buildLibrary, and
// kTxSpStreamFormat is used in streamFormats.
constexpr GUID kTxInputType     {0x245C30E1, 0x5978, 0x471A, {0x88, 0x07, 0x61, 0x4B, 0x41, 0x97, 0x66, 0x2A}};
constexpr GUID kTxOutputType    {0xA8B5B05B, 0xADC1, 0x47D5, {0xA0, 0xCE, 0x20, 0xF0, 0x8A, 0xA5, 0xC9, 0xCE}};
constexpr GUID kTxPriorityType  {0x676CD76E, 0xB3B2, 0x4F74, {0x9C, 0xFE, 0xF3, 0x11, 0x6A, 0x72, 0x52, 0xDF}};
constexpr GUID kTxDragMode      {0xB1FC4184, 0xA566, 0x4133, {0xA4, 0x70, 0x31, 0xC4, 0x4A, 0x7B, 0xF7, 0x17}};
// clang-format on

const TypeRef kLong{VT_I4, ""};
// A TypeRef pairs a variant type with a type name. The plain types leave the name empty, whereas
// kColor shares VT_I4 with kLong and differs only by the name OLE_COLOR.
const TypeRef kShort{VT_I2, ""};
const TypeRef kString{VT_BSTR, ""};
const TypeRef kBoolean{VT_BOOL, ""};
const TypeRef kColor{VT_I4, "OLE_COLOR"};
const TypeRef kFont{VT_DISPATCH, "IFontDisp"};
// kStrings is the list argument that GetLanguages, GetPorts and GetVoices fill in.
const TypeRef kStrings{VT_DISPATCH, "IStrings"};
// Flagging a parameter both out and retval makes it the method's result as seen by automation
// clients.
constexpr uint16_t kRetval = kParamOut | kParamRetval;

// The argument is passed to the member and not handed back.
ParamDesc in(const char* name, const TypeRef& type) {
  return {name, type, kParamIn};
}
// The argument is both passed in and returned. SpeakPlus uses this for StreamNo, the Get*s methods
// for their lists, and byReference for every argument it builds.
ParamDesc inOut(const char* name, const TypeRef& type) {
  return {name, type, kParamIn | kParamOut};
}
// Every result parameter is named "Value", so only its type varies between members.
ParamDesc retval(const TypeRef& type) {
  return {"Value", type, kRetval};
}

// The interface is flagged dual and OLE automation, so its members are reachable both through the
// vtable and through dispatch ids.
TypeDesc controlInterface() {
  // Each method or property entry carries its own dispatch id. The ids are not contiguous:
  // Punctuate takes 8 but comes last, and the list skips 17, 41, 45 and 46. Font is declared as a
  // getter plus separate PropertyPut and PropertyPutRef entries under one id, so it can be
  // assigned both by value and by reference. VisibleDockClientCount has only a getter.
  // DoubleBuffered, VisibleDockClientCount and Enabled carry kFuncHidden.
  return InterfaceBuilder(TypeKind::Interface, "IMrmTTSX", IID_IMrmTTSX, kTypeDual | kTypeOleAutomation,
                          "Dispatch interface for Murmel MrmTTSX Control")
      .method("SpeakPlus", 1, {inOut("StreamNo", kLong), retval(kLong)},
              "Speak text based on current property settings as well return the stream number assigned to the job.")
      .method("Speak", 2, {retval(kLong)}, "Speak text based on current property settings.")
      .method("Pause", 3, {retval(kLong)}, "Temporariy pauses current synthesis.")
      .method("Resume", 4, {retval(kLong)}, "Resumes current synthesis job if paused.")
      .method("Stop", 5, {retval(kLong)},
              "Stops and purges all jobs from the job queue.  This includes current job plus all jobs waiting in the queue.")
      .method("Skip", 6, {in("Amount", kLong), retval(kLong)},
              "Skips an entire sentence forward or backward based on parameter setting.  If setting is negative this command skips backwards.")
      .method("WaitUntilDone", 7, {in("WaitTime", kLong), retval(kLong)})
      .method("GetLanguages", 9, {inOut("LangList", kStrings), retval(kLong)},
              "Fills a string collection (IStrings) with the languages of the installed voices and returns a result code.")
      .method("GetLanguage", 10, {in("Ix", kLong), retval(kString)},
              "Returns a Language string (Hex number, e.g., 409 for US English)based on an index supplied from the installed voices.")
      .method("GetPort", 11, {in("Ix", kLong), retval(kString)},
              "Returns a port name as a string, based on its index supplied in the argument.")
      .method("GetPorts", 12, {inOut("PortList", kStrings), retval(kLong)},
              "Fills a string collection (IStrings) with the names of the multimedia output devices and returns a result code.")
      .method("GetVoice", 13, {in("Ix", kLong), retval(kString)},
              "Returns a voice name as a string based on index passed as parameter.")
      .method("GetVoices", 14, {inOut("VoiceList", kStrings), retval(kLong)},
              "Fills a string collection (IStrings) with the names of the voices of the current language and returns a result code.")
      .method("GetSpecificVoice", 15, {in("Gender", kString), in("Age", kString), in("Vendor", kString), retval(kString)},
              "Returns a voice with closest match based on specific parameters, Gender, Age and Vendor.  Note language is also used in selection, however, it is taken from current settings of Language property.")
      .method("GetMessage", 16, {in("MsgNo", kLong), retval(kString)},
              "Returns a message string for a return code from a function call")
      .property("Animate", 18, kBoolean, "Returns the current state of Aninate property, which mimics synthesis.")
      .property("ASynchronous", 19, kBoolean,
                "If set to true, the function returns from a call before the voice finishes speaking, otherwise the functions waits for job to complete.")
      .property("OutputFormat", 20, {VT_I4, "TxSpStreamFormat"}, "Gets/Sets format of output e.g. 11KHz16bitMono")
      .property("Input", 21, {VT_I4, "TxInputType"},
                "Gets/Sets the type of input, itText, itFile, itWave for Text buffer, Text file or Wave file respectively")
      .property("Language", 22, kString,
                "Gets/Sets the language for selecting a list of voices (TTS Engines) supporting that language.")
      .property("Output", 23, {VT_I4, "TxOutputType"},
                "Gets/Sets where the output should go.  otSpeaker or otWave for ouput multimedia device or stored in a wave file.")
      .property("Port", 24, kString,
                "Shows a list of current multimedia output devices attached to the system.  Gets/Sets the current ouput device if otSpeaker output is selected.")
      .property("Priority", 25, {VT_I4, "TxPriorityType"},
                "Get/Sets the priority for the next Speak job. (ptNormal, ptAlert or ptOverride).")
      .property("Rate", 26, kLong, "Gets/Sets rate at which the speech is synthesized.  Range is -10 to +10.")
      .property("SyncSpeakTimeout", 27, kLong,
                "Gets/Sets the time before the Speak call timesout while waiting to aquire the output device.")
      .property("Text", -517, kString, "Gets/Sets the ASCII text to be synthesized if input is set to itText.")
      .property("InputFile", 28, kString, "Gets/Sets the name of the file if Input is set to itFIle or itWave.")
      .property("Voice", 29, kString, "Gets/Sets current voice as a text string to be used for next synthesis")
      .property("Volume", 30, kLong,
                "Gets/Sets the volume of the voice which is also limited by the multimedia speaker icon on icon tray.")
      .property("WaveFile", 31, kString,
                "Gets/Sets the wave file name to be created by next synthesis if output is set to otWave.")
      .property("XMLTags", 32, kBoolean,
                "Gets/Sets the XML in text flag.  If set to true the XML or XML like tags such as HTML are processed to enhance voice output.")
      .property("Color", -501, kColor)
      .property("Ctl3D", 33, kBoolean)
      .property("DockSite", 34, kBoolean)
      .property("DragCursor", 35, kShort)
      .property("DragMode", 36, {VT_I4, "TxDragMode"})
      .getter("Font", -512, kFont)
      .putter("Font", -512, InvokeKind::PropertyPut, kFont)
      .putter("Font", -512, InvokeKind::PropertyPutRef, kFont)
      .property("UseDockManager", 37, kBoolean)
      .property("Visible", 38, kBoolean, "Gets/Set a flag to show or hide the TTS icon on the form or other container.")
      .property("DoubleBuffered", 39, kBoolean, "", kFuncHidden)
      .getter("VisibleDockClientCount", 40, kLong, "", kFuncHidden)
      .method("DrawTextBiDiModeFlagsReadingOnly", 42, {retval(kLong)})
      .property("Enabled", -514, kBoolean, "", kFuncHidden)
      .method("InitiateAction", 43, {})
      .method("IsRightToLeft", 44, {retval(kBoolean)})
      .method("UseRightToLeftReading", 47, {retval(kBoolean)})
      .method("UseRightToLeftScrollBar", 48, {retval(kBoolean)})
      .property("Cursor", 49, kShort)
      .method("AboutBox", -552, {})
      .property("Punctuate", 8, kBoolean,
                "If set to true, voice synthesis speaks punctuations otherwise all punctuations are skipped.")
      .type();
}

// This interface is a dispinterface with no type flags, so events are delivered only by dispatch
// id. Its ids come from MrmTTSXEvent, which keeps the header enum and this list in step.
TypeDesc eventsInterface() {
  // Builds in-only VT_I4 parameters in the order given; for example, longs({"StreamNo",
  // "AudioLevel"}) yields two parameters.
  auto longs = [](std::initializer_list<const char*> names) {
    std::vector<ParamDesc> params;
    for (const char* name : names) params.push_back(in(name, kLong));
    return params;
  };
  // Each argument gets its own type and is marked in and out, so the sizes and the Resize flag can
  // come back changed from the handler.
  auto byReference = [](std::initializer_list<std::pair<const char*, TypeRef>> names) {
    std::vector<ParamDesc> params;
    for (const auto& [name, type] : names) params.push_back(inOut(name, type));
    return params;
  };
  // OnClick, OnDblClick and OnResize take no arguments; the ten speech events all begin with
  // StreamNo.
  return InterfaceBuilder(TypeKind::DispInterface, "IMrmTTSXEvents", DIID_IMrmTTSXEvents, 0,
                          "Events interface for MrmTTSX Control")
      .method("OnBookMark", kOnBookMark, {in("StreamNo", kLong), in("iBookMark", kLong), in("aBookMark", kString)})
      .method("OnVoiceChange", kOnVoiceChange,
              {in("StreamNo", kLong), in("VoiceToken", kString), in("PersistXML", kBoolean)})
      .method("OnWordBoundary", kOnWordBoundary, longs({"StreamNo", "WordLength", "WordOffset"}))
      .method("OnPhoneme", kOnPhoneme, longs({"StreamNo", "CurrentPhoneme", "NextPhoneme", "VFeature", "Duration"}))
      .method("OnViseme", kOnViseme, longs({"StreamNo", "CurrentViseme", "NextViseme", "VFeature", "Duration"}))
      .method("OnSentenceBoundary", kOnSentenceBoundary, longs({"StreamNo", "SentenceLength", "SentenceOffset"}))
      .method("OnAudioLevel", kOnAudioLevel, longs({"StreamNo", "AudioLevel"}))
      .method("OnPrivate", kOnPrivate, longs({"StreamNo"}))
      .method("OnInputStreamStart", kOnInputStreamStart, longs({"StreamNo"}))
      .method("OnInputStreamEnd", kOnInputStreamEnd, longs({"StreamNo"}))
      .method("OnClick", kOnClick, {})
      .method("OnCanResize", kOnCanResize,
              byReference({{"NewWidth", kLong}, {"NewHeight", kLong}, {"Resize", kBoolean}}))
      .method("OnConstrainedResize", kOnConstrainedResize,
              byReference({{"MinWidth", kLong}, {"MinHeight", kLong}, {"MaxWidth", kLong}, {"MaxHeight", kLong}}))
      .method("OnDblClick", kOnDblClick, {})
      .method("OnResize", kOnResize, {})
      .type();
}

// Entry i is named streamFormatName(i) and has the value i, so each constant equals its index into
// stream_formats' table. For example, the name at index 3 gets value 3.
TypeDesc streamFormats() {
  std::vector<std::pair<std::string, int32_t>> values;
  // The conversion is needed because enumeration() takes std::string names, while streamFormatName
  // returns a QString.
  for (int i = 0; i < kStreamFormatCount; ++i) values.emplace_back(streamFormatName(i).toStdString(), i);
  return enumeration("TxSpStreamFormat", kTxSpStreamFormat, std::move(values));
}

// Fills the library header, imports and types in one pass; nothing is cached here, since
// mrmTTSLibrary calls this only once.
TypeLibDesc buildLibrary() {
  TypeLibDesc library;
  library.name = "MrmTTSLib";
  library.libid = LIBID_MrmTTSLib;
  library.majorVersion = 1;
  library.minorVersion = 2;
  library.locale = 1033;
  library.flags = kLibControl;
  library.help = "Tavrin Murmel Text-To-Speech ActiveX Control.";
  // Each import gives a name, a library id and a major and minor version: 2.0 for stdole and 4.0
  // for StdVCL. Types such as IFontDisp and IStrings are referenced by name but not defined among
  // the types below.
  library.imports = {{"stdole", {0x00020430, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}, 2, 0},
                     {"StdVCL", kLibidStdVcl, 4, 0}};
  // The coclass marks IMrmTTSX as its default interface and IMrmTTSXEvents as its default source,
  // which is the events interface a container connects to.
  library.types = {
      controlInterface(),
      eventsInterface(),
      coClass("MrmTTSX", CLSID_MrmTTSX, kTypeCanCreate | kTypeControl, "MrmTTSX Control",
              {{"IMrmTTSX", IID_IMrmTTSX, kImplDefault}, {"IMrmTTSXEvents", DIID_IMrmTTSXEvents, kImplDefault | kImplSource}}),
      streamFormats(),
      enumeration("TxInputType", kTxInputType, {{"itText", 0}, {"itFile", 1}, {"itWave", 2}}),
      enumeration("TxOutputType", kTxOutputType, {{"otSpeaker", 0}, {"otWaveFile", 1}}),
      enumeration("TxPriorityType", kTxPriorityType, {{"ptNormal", 0}, {"ptAlert", 1}, {"ptOverride", 2}}),
      enumeration("TxDragMode", kTxDragMode, {{"dmManual", 0}, {"dmAutomatic", 1}}),
  };
  // Returned by value; the single shared copy lives in mrmTTSLibrary.
  return library;
}

}  // namespace

// The function-local static is initialised once, on the first call and safely across threads, and
// later calls return that same object.
const TypeLibDesc& mrmTTSLibrary() {
  static const TypeLibDesc library = buildLibrary();
  return library;
}

}  // namespace mrm
