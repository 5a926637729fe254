// The state behind ModletHost, shared by the files that implement its objects.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "host/modlet_host.h"

namespace host {

// A host face bound to the host's state: the face comes first, so the plug-in's pointer to the
// face is a pointer to this.
template <typename Face>
struct Bound {
  Face face;
  ModletHost::Impl* impl;
};

template <typename Face>
ModletHost::Impl* implOf(Face* self) {
  return reinterpret_cast<Bound<Face>*>(self)->impl;
}

// The internal form of a HostValue (16 bytes).
enum ValueType : std::int32_t {
  kVoid = modlet::kValueVoid,
  kInteger = modlet::kValueInteger,
  kSymbolValue = modlet::kValueSymbol,
  kText = modlet::kValueText,
  kFloat = 4,
  kPoint = 5,
  kRect = 6,
  kList = 7,
  kMember = 8,  // a cast member reference
};
struct MemberNumbers {
  std::int32_t castLib;
  std::int32_t member;
};
struct ValueRep {
  std::int32_t type;
  std::int32_t reserved;
  union {
    std::int32_t integer;
    modlet::Symbol symbol;
    double number;
    char* text;
    modlet::HostPoint point;
    modlet::HostRect* rect;
    std::vector<modlet::HostValue>* list;
    MemberNumbers member;
  };
};
static_assert(sizeof(ValueRep) == sizeof(modlet::HostValue));

inline ValueRep* rep(modlet::HostValue* v) {
  return reinterpret_cast<ValueRep*>(v);
}
inline const ValueRep* rep(const modlet::HostValue* v) {
  return reinterpret_cast<const ValueRep*>(v);
}

// A host object made for one use (path, probe, stream, image, stage): counted, freed at zero.
template <typename Face>
struct CountedObject {
  Face face;
  ModletHost::Impl* impl;
  int references = 1;
};

struct ModletHost::Impl {
  explicit Impl(ModletHost* owner);
  ~Impl();

  ModletHost* owner;

  Bound<modlet::HostCallback> callback;
  Bound<modlet::HostAllocator> allocator;
  Bound<modlet::HostValues> values;
  Bound<modlet::HostHandles> handles;
  Bound<modlet::HostLists> lists;
  Bound<modlet::HostScripting> scripting;
  Bound<modlet::HostKindZero> kindZero;
  Bound<modlet::HostMembers> members;
  Bound<modlet::HostCast> cast;
  Bound<modlet::HostNotifier> notifier;
  Bound<modlet::HostRegistryCache> registry;
  Bound<modlet::HostDict> modletDict;

  int outstanding = 0;  // references on host objects the plug-in holds
  int resourceUses = 0;

  // allocator
  std::set<void*> blocks;
  std::optional<int> failAllocationsFrom;
  int allocationsCounted = 0;

  // values
  std::vector<std::string> symbolNames;                // symbol n is symbolNames[n - 1]
  std::map<std::string, modlet::Symbol> symbolsByKey;  // by lower-case name
  std::size_t liveValues = 0;

  // handles
  std::vector<modlet::HostHandle> liveHandles;  // in the order they were made
  bool failResizes = false;

  // scripting
  std::map<std::string, EvaluatedValue> evaluations;  // by lower-case expression
  std::vector<std::string> transcript;
  std::map<std::string, std::string> handlerResults;  // by lower-case handler name
  std::optional<std::string> theResult;               // set by the last SendSprite handler
  int evaluationCount = 0;
  std::uintptr_t stageDc = 0;
  // Each host's stage is a window of its own: its handle is the host's address.
  std::uintptr_t stageWindow() const { return reinterpret_cast<std::uintptr_t>(this); }
  std::vector<std::uint8_t> stagePixels;

  // notifier
  struct Listener {
    modlet::NoticeListener* object;
    modlet::Guid notice;
  };
  std::vector<Listener> listeners;

  // registry
  std::vector<RegistryEntry> entries;
  std::deque<std::unique_ptr<Bound<modlet::HostDict>>> dictionaries;  // entry i's is dictionaries[i]
  std::optional<int> refusedDictionary;

  ModletLibrary* library() const;
  modlet::Result query(const modlet::Guid& iid, void** out);
  modlet::Symbol intern(const std::string& name);
  std::string symbolText(modlet::Symbol symbol) const;
  void releaseValue(modlet::HostValue* value);
  void copyValue(const modlet::HostValue& from, modlet::HostValue* to);
  modlet::Result callHandler(modlet::Symbol handler, std::int32_t count, const modlet::HostValue* args,
                             modlet::HostValue* result);
  modlet::Result createHostObject(const modlet::Guid& classId, const modlet::Guid& iid, void** out);
  modlet::HostImage* newImage(const modlet::DrawDescription& description);
  modlet::HostStage* newStage();
  // The stage window's pixels and device context, made on first use.
  void openStageWindow();
  // "the result" a sprite handler set, as a host value.
  modlet::Result resultValue(const std::string& text, modlet::HostValue* out);
  modlet::HostStream* newStream(const std::string& path, StreamFaults faults);
};

// A copy of the member's packed DIB in a global memory block the receiver frees.
modlet::Result pictureBlock(const PictureMember& picture, std::uintptr_t* block);

// Ops tables, one per face, defined in the file of that object.
extern const modlet::HostAllocatorOps kAllocatorOps;
extern const modlet::HostHandlesOps kHandlesOps;
extern const modlet::HostValuesOps kValuesOps;
extern const modlet::HostListsOps kListsOps;
extern const modlet::HostScriptingOps kScriptingOps;
extern const modlet::HostKindZeroOps kKindZeroOps;
extern const modlet::HostMembersOps kMembersOps;
extern const modlet::HostCastOps kCastOps;
extern const modlet::HostRegistryCacheOps kRegistryCacheOps;
extern const modlet::HostDictOps kDictOps;

// The common slots of the long-lived faces: queries go to the callback's table of interfaces;
// references are counted for the whole host.
template <typename Face>
modlet::Result commonQuery(Face* self, const modlet::Guid* iid, void** out) {
  return implOf(self)->query(*iid, out);
}
template <typename Face>
std::uint32_t commonAddRef(Face* self) {
  return std::uint32_t(++implOf(self)->outstanding);
}
template <typename Face>
std::uint32_t commonRelease(Face* self) {
  return std::uint32_t(--implOf(self)->outstanding);
}

// The common slots of one-use objects.
template <typename Face>
CountedObject<Face>* counted(Face* self) {
  return reinterpret_cast<CountedObject<Face>*>(self);
}
template <typename Face>
modlet::Result countedQuery(Face*, const modlet::Guid*, void** out) {
  *out = nullptr;
  return modlet::kNoSuchInterface;
}
template <typename Face>
std::uint32_t countedAddRef(Face* self) {
  return std::uint32_t(++counted(self)->references);
}
// Deletes the object (as `Object`, the type that embeds the counted face) at zero.
template <typename Object, typename Face>
std::uint32_t countedRelease(Face* self) {
  auto* object = reinterpret_cast<Object*>(self);
  const int left = --object->references;
  if (left == 0) {
    --object->impl->outstanding;
    delete object;
  }
  return std::uint32_t(left);
}

}  // namespace host
