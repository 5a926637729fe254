// What the authoring host and a Modlet (a media plug-in library) share: 16-byte ids, result codes,
// the five exports, the class-information record, the instance header, the interface object and
// every host interface as a plain table of function pointers. Slot numbers count from 0 and are
// pinned by static_asserts, because host and plug-in meet only through these positions.
//
// Every object handed across is "an ops table pointer first"; every slot takes the object first.
// Fields that hold pointers or handles are word-sized (64 bits here); records that are
// data (the class-information record, registry values) stay byte-exact.
#pragma once

#include <cstddef>
#include <cstdint>

namespace modlet {

// ---- ids -------------------------------------------------------------------------------------

// A 16-byte id in its usual memory layout (first three groups little-endian).
struct Guid {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];

  friend constexpr bool operator==(const Guid& a, const Guid& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.data4[i] != b.data4[i]) return false;
    return true;
  }
};
static_assert(sizeof(Guid) == 16);

namespace detail {
constexpr std::uint32_t hexValue(const char* text, int from, int digits) {
  std::uint32_t v = 0;
  for (int i = from; i < from + digits; ++i) {
    char c = text[i];
    v = v * 16 + std::uint32_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return v;
}
}  // namespace detail

// From the text form "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (no braces).
constexpr Guid guid(const char* text) {
  Guid g{detail::hexValue(text, 0, 8),
         std::uint16_t(detail::hexValue(text, 9, 4)),
         std::uint16_t(detail::hexValue(text, 14, 4)),
         {}};
  g.data4[0] = std::uint8_t(detail::hexValue(text, 19, 2));
  g.data4[1] = std::uint8_t(detail::hexValue(text, 21, 2));
  for (int i = 0; i < 6; ++i) g.data4[2 + i] = std::uint8_t(detail::hexValue(text, 24 + 2 * i, 2));
  return g;
}

inline constexpr Guid kNullGuid{};

// Host interfaces and the classes the host offers.
inline constexpr Guid kIidHostAllocator = guid("3A698C20-39C3-101C-9A9F-0000C0DDAA4B");
inline constexpr Guid kIidHostValues = guid("AC96CF89-0045-5879-0000-0040105023FB");
inline constexpr Guid kIidHostHandles = guid("AB9D9921-7F02-2F99-487F-080007160DC3");
inline constexpr Guid kIidHostLists = guid("AC96CF98-0045-5C0B-0000-0040105023FB");
inline constexpr Guid kIidHostScripting = guid("AC401B78-0000-FA7D-0000-0800072C6326");
inline constexpr Guid kIidHostKindZero = guid("73D73CFA-54E9-11CF-967F-080007EF5449");
inline constexpr Guid kIidHostNotifier = guid("CA015FDA-3D86-11D0-8125-00059A80E82F");
inline constexpr Guid kClsidHostPath = guid("D6D9F6A0-1639-11D0-9FAF-00A0C9008A48");
inline constexpr Guid kIidHostPath = guid("EA60B640-0B45-11D0-9FAF-00A0C9008A48");
inline constexpr Guid kClsidHostFileProbe = guid("D394EB1A-78EC-11D0-9037-00059A20195A");
inline constexpr Guid kIidHostFileProbe = guid("A7EBAA8A-78EC-11D0-9037-00059A20195A");
inline constexpr Guid kIidHostAssetSite = guid("5B0D82A6-3257-11D0-A222-00A02453444C");
inline constexpr Guid kIidHostMediaFile = guid("1C292400-1A7C-11D2-A718-00A0C98B9FF5");
inline constexpr Guid kIidHostMembers = guid("AC96CFC0-0045-6597-0000-0040105023FB");
inline constexpr Guid kIidHostCast = guid("5B0D82A7-3257-11D0-A222-00A02453444C");
// The notice the host broadcasts when the system palette changed.
inline constexpr Guid kNoticePaletteChanged = guid("0BC7D2F1-6FC5-11D2-B6FD-00A0C920A2EE");
// The interface id a class record carries in place of an interface.
inline constexpr Guid kClassRecordInterfaceId = guid("00000001-0000-0000-C000-000000000046");

// ---- result codes ----------------------------------------------------------------------------

using Result = std::int32_t;

inline constexpr Result kOk = 0;
inline constexpr Result kBadArgument = Result(0x80040001u);
inline constexpr Result kOutOfMemory = Result(0x80040002u);
inline constexpr Result kStillInUse = Result(0x80040003u);
inline constexpr Result kNoSuchInterface = Result(0x80040004u);
inline constexpr Result kNoSuchClass = Result(0x80040005u);
inline constexpr Result kNotReady = Result(0x80040014u);
inline constexpr Result kNewerData = Result(0x80040015u);
inline constexpr Result kNotImplemented = Result(0x80004001u);
// Script operations.
inline constexpr Result kOperationNotOffered = Result(0x800407d0u);
inline constexpr Result kPropertyNotHandled = Result(0x800407d5u);
inline constexpr Result kArgumentOutOfRange = Result(0x800407d8u);
inline constexpr Result kWrongValueType = Result(0x800407d9u);
inline constexpr Result kMethodNotHandled = Result(0x800407dfu);
// Wrong numbers of arguments: which of these a method answers is its own choice.
inline constexpr Result kWrongArgumentCountOne = Result(0x800407e1u);
inline constexpr Result kWrongArgumentCount = Result(0x800407e2u);
inline constexpr Result kWrongArgumentCountThree = Result(0x800407e3u);
inline constexpr Result kWrongArgumentCountFive = Result(0x800407e5u);

// ---- the common slots ------------------------------------------------------------------------

// Slots 0-2 of every object: query-interface, add-reference, release.
#define MODLET_COMMON_SLOTS(Self)                                                         \
  ::modlet::Result (*queryInterface)(Self * self, const ::modlet::Guid* iid, void** out); \
  std::uint32_t (*addRef)(Self * self);                                                   \
  std::uint32_t (*release)(Self * self)

// Any object: its ops table begins with the common slots.
struct Object;
struct ObjectOps {
  MODLET_COMMON_SLOTS(Object);
};
struct Object {
  const ObjectOps* ops;
};

// The slot position of a field of an ops table.
#define MODLET_SLOT(Ops, field) (offsetof(Ops, field) / sizeof(void*))
#define MODLET_ASSERT_SLOT(Ops, field, n) \
  static_assert(MODLET_SLOT(Ops, field) == (n), #Ops "::" #field " must be slot " #n)

MODLET_ASSERT_SLOT(ObjectOps, queryInterface, 0);
MODLET_ASSERT_SLOT(ObjectOps, addRef, 1);
MODLET_ASSERT_SLOT(ObjectOps, release, 2);

// An unused slot keeps the positions after it.
using Reserved = void (*)();

// ---- values ----------------------------------------------------------------------------------

// A host value: opaque to the plug-in, written and read only through HostValues. All zero is void.
struct HostValue {
  alignas(8) std::uint8_t opaque[16];
};
static_assert(sizeof(HostValue) == 16);

using Symbol = std::int32_t;  // an interned name; 0 is no symbol

inline constexpr std::int32_t kValueVoid = 0;
inline constexpr std::int32_t kValueInteger = 1;
inline constexpr std::int32_t kValueSymbol = 2;
inline constexpr std::int32_t kValueText = 3;

inline constexpr std::uint32_t kSymbolTextCapacity = 256;

struct HostPoint {
  std::int32_t v;
  std::int32_t h;
};
struct HostRect {
  std::int32_t top;
  std::int32_t left;
  std::int32_t bottom;
  std::int32_t right;
};

// The host's description of a drawing surface (five words): word 0 the kind; kinds 1 and 3 carry
// a device context in word 1; kind 2 carries the memory device context in word 1, a bitmap
// information header (with its colour table) in word 2 and the first pixel in word 3.
struct DrawDescription {
  std::uintptr_t words[5];
};
inline constexpr std::uintptr_t kDrawWindowDc = 1;
inline constexpr std::uintptr_t kDrawDib = 2;
inline constexpr std::uintptr_t kDrawOffscreenDc = 3;

// ---- the five exports ------------------------------------------------------------------------

inline constexpr std::uint32_t kClassVersion = 0x070002C0;
inline constexpr std::uint32_t kClassRecordFlags = 1;
inline constexpr std::uint32_t kInterfaceRecordFlags = 0x01000001;

// One record of the array DllGetClassInfo fills (40 bytes, as the host reads them).
struct ClassInfoRecord {
  Guid classId;
  std::uint32_t version;
  Guid interfaceId;
  std::uint32_t flags;
};
static_assert(sizeof(ClassInfoRecord) == 40);
static_assert(offsetof(ClassInfoRecord, interfaceId) == 20);

struct HostCallback;
struct HostAllocator;

// The first six words of every class instance, filled by the host before create.
struct InstanceHeader {
  const ObjectOps* ops;  // the host's own operations on the instance
  std::uintptr_t hostReserved1;
  HostCallback* callback;
  HostAllocator* allocator;
  std::uintptr_t hostReserved4;
  std::uintptr_t hostReserved5;
};
static_assert(sizeof(InstanceHeader) == 6 * sizeof(void*));

using CreateFunction = Result (*)(InstanceHeader* instance);
using DestroyFunction = void (*)(InstanceHeader* instance);

// Every interface object starts with these three fields; a few add their own after them.
struct InterfaceObject {
  const void* ops;
  InstanceHeader* owner;
  std::int32_t refCount;
};

using DllCanUnloadNowFunction = Result (*)();
using DllGetClassFormFunction = Result (*)(const Guid* classId, std::uint32_t* instanceSize,
                                           CreateFunction* create, DestroyFunction* destroy);
using DllGetClassInfoFunction = Result (*)(HostAllocator* allocator, ClassInfoRecord** records);
using DllGetClassObjectFunction = Result (*)(const void*, const void*, void**);
using DllGetInterfaceFunction = Result (*)(InstanceHeader* instance, const Guid* classId, const Guid* iid,
                                           void** out);

inline constexpr const char* kExportCanUnloadNow = "DllCanUnloadNow";
inline constexpr const char* kExportGetClassForm = "DllGetClassForm";
inline constexpr const char* kExportGetClassInfo = "DllGetClassInfo";
inline constexpr const char* kExportGetClassObject = "DllGetClassObject";
inline constexpr const char* kExportGetInterface = "DllGetInterface";

// ---- host interfaces -------------------------------------------------------------------------

struct HostCallbackOps {
  MODLET_COMMON_SLOTS(HostCallback);
  Result (*createInstance)(HostCallback* self, const Guid* classId, const Guid* iid, void** out);
  Reserved slot4;
  // Yields the module handle whose resources may now be read; token is handed back to slot 6.
  void* (*beginResourceUse)(HostCallback* self, void* module, std::uintptr_t* token);
  void (*endResourceUse)(HostCallback* self, void* module, std::uintptr_t token);
};
struct HostCallback {
  const HostCallbackOps* ops;
};
MODLET_ASSERT_SLOT(HostCallbackOps, createInstance, 3);
MODLET_ASSERT_SLOT(HostCallbackOps, beginResourceUse, 5);
MODLET_ASSERT_SLOT(HostCallbackOps, endResourceUse, 6);

struct HostAllocatorOps {
  MODLET_COMMON_SLOTS(HostAllocator);
  void* (*allocate)(HostAllocator* self, std::size_t size);
  void (*free)(HostAllocator* self, void* block);
};
struct HostAllocator {
  const HostAllocatorOps* ops;
};
MODLET_ASSERT_SLOT(HostAllocatorOps, allocate, 3);
MODLET_ASSERT_SLOT(HostAllocatorOps, free, 4);

struct HostImage;  // a host image object: only the common slots are used
struct HostValues;
struct HostValuesOps {
  MODLET_COMMON_SLOTS(HostValues);
  Reserved slot3, slot4, slot5, slot6, slot7;
  Result (*symbolOfText)(HostValues* self, const char* text, Symbol* out);
  // Writes at most `capacity` bytes including the terminating zero.
  Result (*textOfSymbol)(HostValues* self, Symbol symbol, char* buffer, std::uint32_t capacity);
  Result (*typeOf)(HostValues* self, const HostValue* value, std::int32_t* type);
  Reserved slot11;
  Result (*releaseValue)(HostValues* self, HostValue* value);  // leaves the value void
  Result (*toInteger)(HostValues* self, const HostValue* value, std::int32_t* out);
  Result (*toSymbol)(HostValues* self, const HostValue* value, Symbol* out);
  Result (*toFloat)(HostValues* self, const HostValue* value, double* out);
  Reserved slot16, slot17;
  // The text stays the value's; valid until the value is released.
  Result (*toText)(HostValues* self, const HostValue* value, const char** out);
  Reserved slot19;
  Result (*toPoint)(HostValues* self, const HostValue* value, HostPoint* out);
  Reserved slot21;
  Result (*fromInteger)(HostValues* self, std::int32_t integer, HostValue* out);
  Result (*fromSymbol)(HostValues* self, Symbol symbol, HostValue* out);
  Result (*fromFloat)(HostValues* self, double number, HostValue* out);
  Result (*fromText)(HostValues* self, const char* text, HostValue* out);
  Reserved slot26, slot27;
  Result (*fromRect)(HostValues* self, const HostRect* rect, HostValue* out);
  // An image object over the pixels the description names (kind 2 or a device context).
  Result (*imageOfDescription)(HostValues* self, const DrawDescription* description, HostImage** out);
  Reserved slot30, slot31, slot32, slot33, slot34, slot35, slot36, slot37, slot38, slot39, slot40, slot41,
      slot42, slot43;
  // Red, green and blue (in that byte order, fourth byte 0) of a colour of the host's palette.
  Result (*paletteColour)(HostValues* self, std::int32_t index, std::uint8_t rgb[4]);
};
struct HostValues {
  const HostValuesOps* ops;
};
MODLET_ASSERT_SLOT(HostValuesOps, symbolOfText, 8);
MODLET_ASSERT_SLOT(HostValuesOps, textOfSymbol, 9);
MODLET_ASSERT_SLOT(HostValuesOps, typeOf, 10);
MODLET_ASSERT_SLOT(HostValuesOps, releaseValue, 12);
MODLET_ASSERT_SLOT(HostValuesOps, toInteger, 13);
MODLET_ASSERT_SLOT(HostValuesOps, toSymbol, 14);
MODLET_ASSERT_SLOT(HostValuesOps, toFloat, 15);
MODLET_ASSERT_SLOT(HostValuesOps, toText, 18);
MODLET_ASSERT_SLOT(HostValuesOps, toPoint, 20);
MODLET_ASSERT_SLOT(HostValuesOps, fromInteger, 22);
MODLET_ASSERT_SLOT(HostValuesOps, fromSymbol, 23);
MODLET_ASSERT_SLOT(HostValuesOps, fromFloat, 24);
MODLET_ASSERT_SLOT(HostValuesOps, fromText, 25);
MODLET_ASSERT_SLOT(HostValuesOps, fromRect, 28);
MODLET_ASSERT_SLOT(HostValuesOps, imageOfDescription, 29);
MODLET_ASSERT_SLOT(HostValuesOps, paletteColour, 44);

struct HostImage {
  const ObjectOps* ops;
};

// Movable memory: a handle stays valid while its block moves on resize.
struct HostHandleBlock;
using HostHandle = HostHandleBlock*;
struct HostHandles;
struct HostHandlesOps {
  MODLET_COMMON_SLOTS(HostHandles);
  Reserved slot3;
  HostHandle (*allocate)(HostHandles* self, std::uint32_t size);  // null on failure
  void (*free)(HostHandles* self, HostHandle handle);
  std::uint32_t (*size)(HostHandles* self, HostHandle handle);
  std::int32_t (*resize)(HostHandles* self, HostHandle handle, std::uint32_t size);  // nonzero = done
  void* (*lock)(HostHandles* self, HostHandle handle);
  void (*unlock)(HostHandles* self, HostHandle handle);
};
struct HostHandles {
  const HostHandlesOps* ops;
};
MODLET_ASSERT_SLOT(HostHandlesOps, allocate, 4);
MODLET_ASSERT_SLOT(HostHandlesOps, free, 5);
MODLET_ASSERT_SLOT(HostHandlesOps, size, 6);
MODLET_ASSERT_SLOT(HostHandlesOps, resize, 7);
MODLET_ASSERT_SLOT(HostHandlesOps, lock, 8);
MODLET_ASSERT_SLOT(HostHandlesOps, unlock, 9);

// Script lists; item numbers start at 1.
struct HostLists;
struct HostListsOps {
  MODLET_COMMON_SLOTS(HostLists);
  Result (*newList)(HostLists* self, HostValue* out);
  Result (*append)(HostLists* self, HostValue* list, const HostValue* item);
  Reserved slot5;
  Result (*item)(HostLists* self, const HostValue* list, std::int32_t number, HostValue* out);
};
struct HostLists {
  const HostListsOps* ops;
};
MODLET_ASSERT_SLOT(HostListsOps, newList, 3);
MODLET_ASSERT_SLOT(HostListsOps, append, 4);
MODLET_ASSERT_SLOT(HostListsOps, item, 6);

// The stage window: fills a draw description whose word 1 is its device context and whose
// word 2 is its window handle.
struct HostStageWindow;
struct HostStageWindowOps {
  MODLET_COMMON_SLOTS(HostStageWindow);
  Reserved slot3, slot4;
  Result (*describe)(HostStageWindow* self, DrawDescription* out);
};
struct HostStageWindow {
  const HostStageWindowOps* ops;
};
MODLET_ASSERT_SLOT(HostStageWindowOps, describe, 5);

// The stage (or movie) object of a scripting host.
struct HostStage;
struct HostStageOps {
  MODLET_COMMON_SLOTS(HostStage);
  Reserved slot3, slot4, slot5, slot6, slot7;
  Result (*callHandler)(HostStage* self, Symbol handler, std::int32_t count, const HostValue* args,
                        HostValue* result);
  Reserved slot9, slot10, slot11, slot12, slot13, slot14, slot15, slot16, slot17, slot18;
  Result (*stageWindow)(HostStage* self, HostStageWindow** out);
};
struct HostStage {
  const HostStageOps* ops;
};
MODLET_ASSERT_SLOT(HostStageOps, callHandler, 8);
MODLET_ASSERT_SLOT(HostStageOps, stageWindow, 19);

struct HostScripting;
struct HostScriptingOps {
  MODLET_COMMON_SLOTS(HostScripting);
  Reserved slot3, slot4;
  Result (*callHandler)(HostScripting* self, Symbol handler, std::int32_t count, const HostValue* args,
                        HostValue* result);
  Result (*stage)(HostScripting* self, HostStage** out);
};
struct HostScripting {
  const HostScriptingOps* ops;
};
MODLET_ASSERT_SLOT(HostScriptingOps, callHandler, 5);
MODLET_ASSERT_SLOT(HostScriptingOps, stage, 6);

// A host of kind 0 offers this in place of HostScripting.
struct HostKindZeroWindow;
struct HostKindZeroWindowOps {
  MODLET_COMMON_SLOTS(HostKindZeroWindow);
  Reserved slot3, slot4;
  Result (*describe)(HostKindZeroWindow* self, DrawDescription* out);
};
struct HostKindZeroWindow {
  const HostKindZeroWindowOps* ops;
};
MODLET_ASSERT_SLOT(HostKindZeroWindowOps, describe, 5);

struct HostKindZeroStage;
struct HostKindZeroStageOps {
  MODLET_COMMON_SLOTS(HostKindZeroStage);
  Result (*memberPicture)(HostKindZeroStage* self, void** picture, std::uintptr_t reserved,
                          std::uintptr_t member);
  Reserved slot4, slot5, slot6, slot7, slot8, slot9, slot10, slot11, slot12;
  Result (*window)(HostKindZeroStage* self, HostKindZeroWindow** out);
};
struct HostKindZeroStage {
  const HostKindZeroStageOps* ops;
};
MODLET_ASSERT_SLOT(HostKindZeroStageOps, memberPicture, 3);
MODLET_ASSERT_SLOT(HostKindZeroStageOps, window, 13);

struct HostKindZero;
struct HostKindZeroOps {
  MODLET_COMMON_SLOTS(HostKindZero);
  Result (*stage)(HostKindZero* self, HostKindZeroStage** out);
};
struct HostKindZero {
  const HostKindZeroOps* ops;
};
MODLET_ASSERT_SLOT(HostKindZeroOps, stage, 3);

struct HostNotifier;
struct HostNotifierOps {
  MODLET_COMMON_SLOTS(HostNotifier);
  Result (*registerListener)(HostNotifier* self, Object* listener, const Guid* notice,
                             std::uintptr_t reserved1, std::uintptr_t reserved2);
};
struct HostNotifier {
  const HostNotifierOps* ops;
};
MODLET_ASSERT_SLOT(HostNotifierOps, registerListener, 3);

// Registry value types put into a dictionary.
inline constexpr std::int32_t kDictText = 9;     // zero-terminated text, size 0
inline constexpr std::int32_t kDictInteger = 3;  // 32-bit integer, size 0 or 4
inline constexpr std::int32_t kDictBytes = 8;    // raw bytes, their length
inline constexpr std::int32_t kDictBoolean = 6;  // one byte, 1 = true, size 1

struct HostDict;
struct HostDictOps {
  MODLET_COMMON_SLOTS(HostDict);
  Reserved slot3, slot4, slot5;
  Result (*put)(HostDict* self, std::int32_t type, const void* data, std::uint32_t size, const char* key);
};
struct HostDict {
  const HostDictOps* ops;
};
MODLET_ASSERT_SLOT(HostDictOps, put, 6);

struct HostRegistryCache;
struct HostRegistryCacheOps {
  MODLET_COMMON_SLOTS(HostRegistryCache);
  Reserved slot3, slot4, slot5, slot6;
  // An entry for (class, interface) inside `parent`; its dictionary goes to `out`.
  Result (*addEntry)(HostRegistryCache* self, HostDict* parent, const Guid* classId, const Guid* iid,
                     HostDict** out);
};
struct HostRegistryCache {
  const HostRegistryCacheOps* ops;
};
MODLET_ASSERT_SLOT(HostRegistryCacheOps, addEntry, 7);

inline constexpr std::int32_t kStreamRead = 0;
inline constexpr std::int32_t kStreamWrite = 2;

struct HostStream;
struct HostStreamOps {
  MODLET_COMMON_SLOTS(HostStream);
  Result (*open)(HostStream* self, std::int32_t mode, std::uintptr_t reserved);
  Result (*close)(HostStream* self);
  // `done` may be null; a short read or write is an error.
  Result (*read)(HostStream* self, void* buffer, std::uint32_t count, std::uint32_t* done);
  Reserved slot6;
  Result (*write)(HostStream* self, const void* buffer, std::uint32_t count, std::uint32_t* done);
};
struct HostStream {
  const HostStreamOps* ops;
};
MODLET_ASSERT_SLOT(HostStreamOps, open, 3);
MODLET_ASSERT_SLOT(HostStreamOps, close, 4);
MODLET_ASSERT_SLOT(HostStreamOps, read, 5);
MODLET_ASSERT_SLOT(HostStreamOps, write, 7);

struct HostPath;
struct HostPathOps {
  MODLET_COMMON_SLOTS(HostPath);
  Result (*set)(HostPath* self, const char* text, std::int32_t kind, std::uintptr_t reserved1,
                std::uintptr_t reserved2);
  Reserved slot4, slot5, slot6, slot7, slot8, slot9, slot10, slot11, slot12, slot13, slot14, slot15, slot16,
      slot17;
  Result (*length)(HostPath* self, std::uint32_t* out);
  Result (*copy)(HostPath* self, char* buffer, std::uint32_t capacity);  // capacity includes the zero
  Reserved slot20, slot21, slot22, slot23, slot24, slot25, slot26, slot27, slot28, slot29, slot30, slot31,
      slot32, slot33, slot34, slot35;
  std::int32_t (*isRemote)(HostPath* self);  // nonzero for http:, https:, rtsp:
};
struct HostPath {
  const HostPathOps* ops;
};
MODLET_ASSERT_SLOT(HostPathOps, set, 3);
MODLET_ASSERT_SLOT(HostPathOps, length, 18);
MODLET_ASSERT_SLOT(HostPathOps, copy, 19);
MODLET_ASSERT_SLOT(HostPathOps, isRemote, 36);

struct HostFileProbe;
struct HostFileProbeOps {
  MODLET_COMMON_SLOTS(HostFileProbe);
  Reserved slot3;
  Result (*attach)(HostFileProbe* self, HostPath* path);
  Reserved slot5, slot6;
  Result (*resolve)(HostFileProbe* self, std::uintptr_t* out);
  Reserved slot8, slot9, slot10, slot11, slot12, slot13, slot14, slot15;
  std::int32_t (*exists)(HostFileProbe* self);
};
struct HostFileProbe {
  const HostFileProbeOps* ops;
};
MODLET_ASSERT_SLOT(HostFileProbeOps, attach, 4);
MODLET_ASSERT_SLOT(HostFileProbeOps, resolve, 7);
MODLET_ASSERT_SLOT(HostFileProbeOps, exists, 16);

struct HostAssetSite;
struct HostAssetSiteOps {
  MODLET_COMMON_SLOTS(HostAssetSite);
  Result (*getFlags)(HostAssetSite* self, std::uint32_t* out);
  Result (*setFlags)(HostAssetSite* self, std::uint32_t flags);
  Reserved slot5;
  Result (*mediaBoxChanged)(HostAssetSite* self);
};
struct HostAssetSite {
  const HostAssetSiteOps* ops;
};
MODLET_ASSERT_SLOT(HostAssetSiteOps, getFlags, 3);
MODLET_ASSERT_SLOT(HostAssetSiteOps, setFlags, 4);
MODLET_ASSERT_SLOT(HostAssetSiteOps, mediaBoxChanged, 6);

struct HostDownload;
struct HostDownloadOps {
  MODLET_COMMON_SLOTS(HostDownload);
  Reserved slot3, slot4, slot5, slot6, slot7, slot8, slot9;
  Result (*totalBytes)(HostDownload* self, std::uint32_t* out);
  Reserved slot11, slot12, slot13, slot14;
  Result (*receivedBytes)(HostDownload* self, std::uint32_t* out);
};
struct HostDownload {
  const HostDownloadOps* ops;
};
MODLET_ASSERT_SLOT(HostDownloadOps, totalBytes, 10);
MODLET_ASSERT_SLOT(HostDownloadOps, receivedBytes, 15);

// The host's view of a member's linked file.
struct HostMediaFile;
struct HostMediaFileOps {
  MODLET_COMMON_SLOTS(HostMediaFile);
  Reserved slot3;
  Result (*setFile)(HostMediaFile* self, HostPath* path);
  Result (*fileName)(HostMediaFile* self, HostPath* out);
  Result (*localCopy)(HostMediaFile* self, HostPath* out);
  Result (*reload)(HostMediaFile* self, std::int32_t value);
  Reserved slot8;
  Result (*download)(HostMediaFile* self, HostDownload** out);
  Reserved slot10;
  Result (*useStreaming)(HostMediaFile* self, std::int32_t on);
};
struct HostMediaFile {
  const HostMediaFileOps* ops;
};
MODLET_ASSERT_SLOT(HostMediaFileOps, setFile, 4);
MODLET_ASSERT_SLOT(HostMediaFileOps, fileName, 5);
MODLET_ASSERT_SLOT(HostMediaFileOps, localCopy, 6);
MODLET_ASSERT_SLOT(HostMediaFileOps, reload, 7);
MODLET_ASSERT_SLOT(HostMediaFileOps, download, 9);
MODLET_ASSERT_SLOT(HostMediaFileOps, useStreaming, 11);

// A reference to a cast member, as the host hands it between its interfaces.
struct HostMemberRef {
  std::uintptr_t words[2];
};
// What a member's media is asked for (kind and format, e.g. #Image and #winDIB) and, once a member
// answered it, the media itself: for a picture a global memory block holding a packed DIB.
struct HostMediaRequest {
  Symbol what;
  Symbol format;
  std::uintptr_t media;
};
struct HostMember;
struct HostMembersOps;
struct HostMembers {
  const HostMembersOps* ops;
};
struct HostMembersOps {
  MODLET_COMMON_SLOTS(HostMembers);
  Result (*valueToReference)(HostMembers* self, const HostValue* value, HostMemberRef* out);
  Result (*referenceToValue)(HostMembers* self, const HostMemberRef* ref, HostValue* out);
  Result (*mediaRequest)(HostMembers* self, Symbol what, Symbol format, HostMediaRequest* out);
  // Frees the media a member put into the request.
  Result (*releaseMedia)(HostMembers* self, HostMediaRequest* request);
};
MODLET_ASSERT_SLOT(HostMembersOps, valueToReference, 3);
MODLET_ASSERT_SLOT(HostMembersOps, referenceToValue, 4);
MODLET_ASSERT_SLOT(HostMembersOps, mediaRequest, 5);
MODLET_ASSERT_SLOT(HostMembersOps, releaseMedia, 6);

struct HostMemberOps {
  MODLET_COMMON_SLOTS(HostMember);
  Result (*property)(HostMember* self, Symbol property, HostValue* out);
  Reserved slot4;
  Result (*media)(HostMember* self, HostMediaRequest* request);
};
struct HostMember {
  const HostMemberOps* ops;
};
MODLET_ASSERT_SLOT(HostMemberOps, property, 3);
MODLET_ASSERT_SLOT(HostMemberOps, media, 5);

// Member ids as stored with a document (16 bytes).
struct StoredMemberId {
  std::uint8_t bytes[16];
};
struct HostCast;
struct HostCastOps {
  MODLET_COMMON_SLOTS(HostCast);
  Reserved slot3, slot4, slot5, slot6, slot7, slot8, slot9, slot10, slot11, slot12, slot13, slot14, slot15,
      slot16;
  Result (*member)(HostCast* self, const HostMemberRef* ref, HostMember** out);
  Result (*storedIdToReference)(HostCast* self, const StoredMemberId* id, HostMemberRef* out);
  Result (*referenceToStoredId)(HostCast* self, const HostMemberRef* ref, StoredMemberId* out);
};
struct HostCast {
  const HostCastOps* ops;
};
MODLET_ASSERT_SLOT(HostCastOps, member, 17);
MODLET_ASSERT_SLOT(HostCastOps, storedIdToReference, 18);
MODLET_ASSERT_SLOT(HostCastOps, referenceToStoredId, 19);

// Where a sprite's image is drawn.
struct HostDrawingDestination;
struct HostDrawingDestinationOps {
  MODLET_COMMON_SLOTS(HostDrawingDestination);
  Reserved slot3, slot4;
  Result (*nativeDescription)(HostDrawingDestination* self, DrawDescription* out);
  Reserved slot6;
  Result (*draw)(HostDrawingDestination* self, const HostRect* source, HostImage* image,
                 const HostRect* destination, std::int32_t ink, const std::uint32_t* colours,
                 std::uintptr_t reserved);
};
struct HostDrawingDestination {
  const HostDrawingDestinationOps* ops;
};
MODLET_ASSERT_SLOT(HostDrawingDestinationOps, nativeDescription, 5);
MODLET_ASSERT_SLOT(HostDrawingDestinationOps, draw, 7);

struct HostSpriteCallback;
struct HostSpriteCallbackOps {
  MODLET_COMMON_SLOTS(HostSpriteCallback);
  Result (*redraw)(HostSpriteCallback* self);
  Result (*stateChanged)(HostSpriteCallback* self);
};
struct HostSpriteCallback {
  const HostSpriteCallbackOps* ops;
};
MODLET_ASSERT_SLOT(HostSpriteCallbackOps, redraw, 3);
MODLET_ASSERT_SLOT(HostSpriteCallbackOps, stateChanged, 4);

// What a sprite callback of the host may also answer: a target for messages to the sprite's
// scripts (kind-0 hosts take VR events this way) and a sink for the cue points a movie passes.
inline constexpr Guid kIidHostSpriteMessages = guid("50A45060-473C-11D0-8151-00AA005F3C08");
struct HostSpriteMessages;
struct HostSpriteMessagesOps {
  MODLET_COMMON_SLOTS(HostSpriteMessages);
  Result (*sendMessage)(HostSpriteMessages* self, Symbol message, std::int32_t count, const HostValue* args);
};
struct HostSpriteMessages {
  const HostSpriteMessagesOps* ops;
};
MODLET_ASSERT_SLOT(HostSpriteMessagesOps, sendMessage, 3);

inline constexpr Guid kIidHostCueSink = guid("6C711BF4-16E8-11D0-A046-00059A80E82F");
// One cue point: its time in milliseconds and its name (at most 31 bytes, NUL-terminated).
struct HostCueRecord {
  std::int32_t time;
  char name[32];
};
static_assert(sizeof(HostCueRecord) == 36);
struct HostCueSink;
struct HostCueSinkOps {
  MODLET_COMMON_SLOTS(HostCueSink);
  Result (*cueEvent)(HostCueSink* self, std::int32_t index, const HostCueRecord* cue);
};
struct HostCueSink {
  const HostCueSinkOps* ops;
};
MODLET_ASSERT_SLOT(HostCueSinkOps, cueEvent, 3);

// ---- sprites ---------------------------------------------------------------------------------

inline constexpr Guid kIidHostSpriteNumber = guid("ACC33FCA-0137-3251-0000-080007FC20C1");
inline constexpr Guid kIidHostMemberReference = guid("ACC33F91-0137-24E7-0000-080007FC20C1");

// Sprite events the host sends an actor (besides kind 0, the idle event of every frame).
inline constexpr std::int32_t kSpriteEventIdle = 0;
inline constexpr std::int32_t kSpriteEventPlayState = 14;   // the score's play state changed
inline constexpr std::int32_t kSpriteEventStopped = 15;     // the score stopped
inline constexpr std::int32_t kSpriteEventBegin = 16;       // the sprite's first frame
inline constexpr std::int32_t kSpriteEventEnd = 17;         // the sprite left the score
inline constexpr std::int32_t kSpriteEventStageReset = 18;  // 18-20: the stage window was replaced
inline constexpr std::int32_t kSpriteEventStageMoved = 19;
inline constexpr std::int32_t kSpriteEventStageRebuilt = 20;

// Mouse events; any kind not listed is idle time or a move.
inline constexpr std::int32_t kSpriteEventMouseDown = 1;
inline constexpr std::int32_t kSpriteEventDoubleClick = 2;
inline constexpr std::int32_t kSpriteEventMouseUp = 3;
inline constexpr std::int32_t kSpriteEventMouseUpOutside = 4;
inline constexpr std::int32_t kSpriteEventRightMouseDown = 5;
inline constexpr std::int32_t kSpriteEventRightDoubleClick = 6;
inline constexpr std::int32_t kSpriteEventRightMouseUp = 7;
inline constexpr std::int32_t kSpriteEventMouseEnter = 23;
inline constexpr std::int32_t kSpriteEventMouseLeave = 24;
// The event record's button-state bits.
inline constexpr std::uint8_t kSpriteButtonLeft = 0x01;
inline constexpr std::uint8_t kSpriteButtonRight = 0x08;

// What the host hands an actor's Draw.
struct SpriteDrawRecord {
  HostRect rect;
  std::uint32_t flags;
  std::int32_t ink;
  std::uint32_t colours[2];  // foreground, background: palette index in byte 0 while byte 3 is 0
  std::int32_t extra;
};
inline constexpr std::uint32_t kDrawFreshFrame = 0x40;

struct SpriteEventRecord {
  std::int32_t kind;
  std::uint32_t reserved0;
  std::int32_t v;  // stage coordinates
  std::int32_t h;
  std::uint32_t when;  // milliseconds
  std::uint32_t reserved1;
  std::uint8_t buttons;
  std::uint8_t reserved2[7];
  std::uint16_t modifiers;
  std::uint16_t reserved3;
};
static_assert(offsetof(SpriteEventRecord, v) == 8 && offsetof(SpriteEventRecord, h) == 12 &&
              offsetof(SpriteEventRecord, buttons) == 24 && offsetof(SpriteEventRecord, modifiers) == 32);

struct SpriteCaps {
  std::uint32_t bits;
  std::uint32_t reserved;
  std::uint32_t mode;  // 1 drawn offscreen, 2 direct to the stage
};

// The record of the host's change pass; `askChanges` 1 asks moving sprites to report.
struct SpriteChangeRecord {
  std::int32_t reserved[4];
  std::int32_t askChanges;
};

// A sprite's graphics context is a HostDrawingDestination; kinds 4 and 5 are the host's own.
inline constexpr std::uintptr_t kDrawOnScreenOther = 4;
inline constexpr std::uintptr_t kDrawOffscreenOther = 5;

struct HostChangeTarget;
struct HostChangeTargetOps {
  MODLET_COMMON_SLOTS(HostChangeTarget);
  Result (*report)(HostChangeTarget* self, SpriteChangeRecord* record);
};
struct HostChangeTarget {
  const HostChangeTargetOps* ops;
};
MODLET_ASSERT_SLOT(HostChangeTargetOps, report, 3);

struct HostSpriteNumber;
struct HostSpriteNumberOps {
  MODLET_COMMON_SLOTS(HostSpriteNumber);
  Reserved slot3;
  Result (*spriteNumber)(HostSpriteNumber* self, std::int32_t* out);
};
struct HostSpriteNumber {
  const HostSpriteNumberOps* ops;
};
MODLET_ASSERT_SLOT(HostSpriteNumberOps, spriteNumber, 4);

struct HostMemberReference;
struct HostMemberReferenceOps {
  MODLET_COMMON_SLOTS(HostMemberReference);
  Reserved slot3, slot4;
  Result (*numbers)(HostMemberReference* self, std::int32_t* castLib, std::int32_t* member);
};
struct HostMemberReference {
  const HostMemberReferenceOps* ops;
};
MODLET_ASSERT_SLOT(HostMemberReferenceOps, numbers, 5);

// ---- interfaces a Modlet offers the host -----------------------------------------------------

inline constexpr Guid kIidRegistration = guid("AC3E7803-0002-8FE5-0000-080007160DC3");
inline constexpr Guid kIidScripting = guid("AC401FB6-0001-F9B0-0000-0800072C6326");
inline constexpr Guid kIidStartupNothing = guid("AA3E3B1E-4773-11CF-824E-00009403C70F");
inline constexpr Guid kIidStartupShutdown = guid("D74E09F4-4773-11CF-824E-00009403C70F");
inline constexpr Guid kIidStartupLoad = guid("70D7CCF4-615F-11CF-B48D-080007160DC3");
inline constexpr Guid kIidPaletteStart = guid("D2296481-5969-11D2-B6E8-00A0C920A2EE");
inline constexpr Guid kIidPaletteNotice = guid("E58EE2CC-3D86-11D0-90AC-00059A80E82F");
inline constexpr Guid kIidSoundEngine = guid("03D57E12-2C01-11D2-B6D1-00A0C920A2EE");

// A sprite's actor (class QuickTimeActor): slots 3-13.
inline constexpr Guid kIidActor = guid("AC401E76-0001-AEA7-0000-0800072C6326");
struct Actor;
struct ActorOps {
  MODLET_COMMON_SLOTS(Actor);
  Result (*getProp)(Actor* self, Symbol property, HostValue* out);
  Result (*setProp)(Actor* self, Symbol property, const HostValue* value);
  // `args` holds `count` values, the first of them the sprite itself.
  Result (*callMethod)(Actor* self, Symbol method, std::int32_t count, HostValue* args, HostValue* result);
  Result (*setSpriteCallback)(Actor* self, HostSpriteCallback* callback);
  Result (*notify)(Actor* self, std::uint32_t code, std::uintptr_t argument);
  Result (*getCaps)(Actor* self, SpriteCaps* out);
  Result (*reportChanges)(Actor* self, SpriteChangeRecord* record, HostChangeTarget* target);
  Result (*hitTest)(Actor* self, std::uintptr_t unused, const HostPoint* point, std::int32_t* hit);
  Result (*draw)(Actor* self, const SpriteDrawRecord* record, std::uintptr_t unused,
                 HostDrawingDestination* context);
  Result (*handleEvent)(Actor* self, SpriteEventRecord* event, std::int32_t* playState,
                        std::int32_t* handled);
  Result (*enterSharedMode)(Actor* self);
};
struct Actor {
  const ActorOps* ops;
};
MODLET_ASSERT_SLOT(ActorOps, getProp, 3);
MODLET_ASSERT_SLOT(ActorOps, draw, 11);
MODLET_ASSERT_SLOT(ActorOps, enterSharedMode, 13);

// Direct control of a sprite's movie.
inline constexpr Guid kIidSpritePlayback = guid("CA656F46-DDF0-11D1-A77C-000502768F1D");
struct SpritePlayback;
struct SpritePlaybackOps {
  MODLET_COMMON_SLOTS(SpritePlayback);
  Result (*setMovieFile)(SpritePlayback* self, const char* path);
  Result (*setProp)(SpritePlayback* self, Symbol property, const HostValue* value);
  Result (*getProp)(SpritePlayback* self, Symbol property, HostValue* out);
  Result (*getMovie)(SpritePlayback* self, void** movie);
  Result (*setActive)(SpritePlayback* self, std::int32_t on);
  Result (*getController)(SpritePlayback* self, void** controller);
  Result (*getVRInstance)(SpritePlayback* self, void** instance);
  // A 32-bit DIB section (a gdi bitmap handle) the caller deletes; 0 when none.
  Result (*getImage)(SpritePlayback* self, std::uintptr_t* bitmap, const HostRect* rect);
  Result (*togglePlay)(SpritePlayback* self);
  Result (*play)(SpritePlayback* self);
  Result (*stop)(SpritePlayback* self);
  Result (*step)(SpritePlayback* self, std::int32_t count);
  Result (*cut)(SpritePlayback* self);
  Result (*copy)(SpritePlayback* self);
  Result (*paste)(SpritePlayback* self);
  Result (*getSelection)(SpritePlayback* self, std::int32_t* start, std::int32_t* duration);
  Result (*setClip)(SpritePlayback* self, const HostRect* rect);
  Result (*setControllerBounds)(SpritePlayback* self, const HostRect* rect);
  Result (*getNaturalRect)(SpritePlayback* self, HostRect* out);
  Result (*setTempoFactor)(SpritePlayback* self, double factor);
};
struct SpritePlayback {
  const SpritePlaybackOps* ops;
};
MODLET_ASSERT_SLOT(SpritePlaybackOps, setMovieFile, 3);
MODLET_ASSERT_SLOT(SpritePlaybackOps, getImage, 10);
MODLET_ASSERT_SLOT(SpritePlaybackOps, setTempoFactor, 22);

// Registration: the host calls slot 3 once while it builds its registry of Modlet classes.
struct Registration;
struct RegistrationOps {
  MODLET_COMMON_SLOTS(Registration);
  Result (*registerClasses)(Registration* self, HostRegistryCache* cache, HostDict* modletDict);
  Result (*registerAsset)(Registration* self, HostRegistryCache* cache, HostDict* modletDict);
  Result (*registerStartup)(Registration* self, HostRegistryCache* cache, HostDict* modletDict);
  Result (*registerScripting)(Registration* self, HostRegistryCache* cache, HostDict* modletDict);
  Result (*loadIcon)(Registration* self, HostDict* entryDict, const char* resourceName, std::int32_t colour);
  Result (*registerSoundEngine)(Registration* self, HostRegistryCache* cache, HostDict* modletDict);
};
struct Registration {
  const RegistrationOps* ops;
};
MODLET_ASSERT_SLOT(RegistrationOps, registerClasses, 3);
MODLET_ASSERT_SLOT(RegistrationOps, loadIcon, 7);
MODLET_ASSERT_SLOT(RegistrationOps, registerSoundEngine, 8);

// What the host hands the scripting call slot: method index (from the "msgTable" lines, "new" is 0),
// result, arguments.
struct ScriptCall {
  std::int32_t method;
  HostValue result;
  std::int32_t argumentCount;
  HostValue* arguments;
};

struct Scripting;
struct ScriptingOps {
  MODLET_COMMON_SLOTS(Scripting);
  Result (*call)(Scripting* self, ScriptCall* call);
  void (*quickTimeVersion)(Scripting* self, HostValue* result);
  void (*canUseStreaming)(Scripting* self, HostValue* result);
  Result (*useStreaming)(Scripting* self, HostValue* arguments);
  void (*isUsingStreaming)(Scripting* self, HostValue* result);
  Result (*registerAccessKey)(Scripting* self, HostValue* category, HostValue* key);
  Result (*unregisterAccessKey)(Scripting* self, HostValue* category, HostValue* key);
};
struct Scripting {
  const ScriptingOps* ops;
};
MODLET_ASSERT_SLOT(ScriptingOps, call, 3);
MODLET_ASSERT_SLOT(ScriptingOps, unregisterAccessKey, 9);

// The start-up class: slot 3 of kIidStartupNothing does nothing, of kIidStartupShutdown shuts down.
struct StartupSlot;
struct StartupSlotOps {
  MODLET_COMMON_SLOTS(StartupSlot);
  void (*run)(StartupSlot* self, std::uintptr_t unused);
};
struct StartupSlot {
  const StartupSlotOps* ops;
};
MODLET_ASSERT_SLOT(StartupSlotOps, run, 3);

struct PaletteStart;
struct PaletteStartOps {
  MODLET_COMMON_SLOTS(PaletteStart);
  std::int32_t (*startQuickTime)(PaletteStart* self);  // 1 while QuickTime runs
};
struct PaletteStart {
  const PaletteStartOps* ops;
};
MODLET_ASSERT_SLOT(PaletteStartOps, startQuickTime, 3);

// The listener the host's notifier calls.
struct NoticeListener;
struct NoticeListenerOps {
  MODLET_COMMON_SLOTS(NoticeListener);
  Result (*notify)(NoticeListener* self, const Guid* notice, std::uintptr_t argument1,
                   std::uintptr_t argument2);
};
struct NoticeListener {
  const NoticeListenerOps* ops;
};
MODLET_ASSERT_SLOT(NoticeListenerOps, notify, 3);

}  // namespace modlet
