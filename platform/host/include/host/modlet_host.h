// The authoring host's side of a Modlet: the host objects a plug-in reaches through its
// HostCallback, with switches that let tests take interfaces away or make operations fail.
//
//   ModletHost          owns the host objects below and answers the callback's queries
//   allocator           counts live blocks; can fail from the n-th allocation on
//   values              interned symbols (any letter case names one symbol), int/float/symbol/
//                       text/point/rect/list values, release
//   handles, lists      movable blocks; script lists numbered from 1
//   scripting           handler calls: "value" answers from a table the owner fills, "do"
//                       appends its text to a transcript (host kind 1; kind 0 offers the other
//                       interface instead)
//   members, cast       member values <-> references <-> 16-byte stored ids; picture members
//                       answer their regPoint and their picture as a packed DIB (host kind 1)
//   notifier            listeners per notice id; broadcast calls them
//   registry            a registry cache whose dictionaries dump as stable text
//   streams, paths, probes  files on this machine; streams can fail to open or after n bytes
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/modlet_abi.h"

namespace host {

class ModletLibrary;

// What a scripting host's "value" handler answers for an expression: an integer or a text.
struct EvaluatedValue {
  std::optional<std::int32_t> integer;
  std::string text;
};

// Dictionary entries in the order they were added; values in the order they were put.
struct RegistryValue {
  std::string key;
  std::int32_t type;
  std::vector<std::uint8_t> bytes;
};
struct RegistryEntry {
  modlet::Guid classId;
  modlet::Guid interfaceId;
  std::vector<RegistryValue> values;
};

// The guid in its braced text form, upper case.
std::string guidText(const modlet::Guid& guid);
// The value of a HostValue as text for people: "12", "2.12", "0.0", "#symbol", "\"text\"", "void".
std::string describeValue(modlet::HostValues* values, const modlet::HostValue& value);

// A picture member of the host's cast.
struct PictureMember {
  std::vector<std::uint8_t> packedDib;
  modlet::HostPoint regPoint;  // where the picture's origin lies, from its top left corner
};
// The cast library that holds the host's picture members.
inline constexpr std::int32_t kPictureCastLib = 1;

// Fault injection of a host stream: open fails, or reads and writes stop after some bytes.
struct StreamFaults {
  bool failOpen = false;
  std::optional<std::uint32_t> bytesBeforeFailure;
};

// The pixels an image object made by this host's values stands for; none for other objects.
std::optional<modlet::DrawDescription> imageDescription(modlet::HostImage* image);

class ModletHost {
 public:
  enum class Kind { Scripting, KindZero, None };

  ModletHost();
  ~ModletHost();
  ModletHost(const ModletHost&) = delete;
  ModletHost& operator=(const ModletHost&) = delete;

  // --- what the host offers -----------------------------------------------------------------
  void setKind(Kind kind) { kind_ = kind; }
  Kind kind() const { return kind_; }
  // An interface id the callback no longer hands out (tests of missing host interfaces).
  void withhold(const modlet::Guid& iid) { withheld_.push_back(iid); }
  // Resource uses then yield no module, as for a library without resources.
  void hideLibraryResources(bool hide) { hideResources_ = hide; }
  bool libraryResourcesHidden() const { return hideResources_; }
  // The library whose classes createInstance makes (besides the host's own path and probe).
  void setLibrary(ModletLibrary* library) { library_ = library; }
  // Objects of this class come from `factory` (before the host's own and the library's); an
  // empty factory removes the answer.
  using ObjectFactory = std::function<modlet::Result(const modlet::Guid& iid, void** out)>;
  void answerCreate(const modlet::Guid& classId, ObjectFactory factory);
  const ObjectFactory* factoryFor(const modlet::Guid& classId) const;
  // A picture member: member `member` of cast library 1 on a host of kind 1, the picture of that
  // number on a host of kind 0. The picture is a packed DIB (header, colours, pixels).
  void setMemberPicture(std::int32_t member, std::vector<std::uint8_t> packedDib,
                        modlet::HostPoint regPoint = {}) {
    memberPictures_[member] = {std::move(packedDib), regPoint};
  }
  const PictureMember* memberPicture(std::int32_t member) const {
    auto it = memberPictures_.find(member);
    return it == memberPictures_.end() ? nullptr : &it->second;
  }
  // A script's value naming a cast member (release it through values()).
  void memberValue(std::int32_t castLib, std::int32_t member, modlet::HostValue* out);

  modlet::HostCallback* callback();
  modlet::HostAllocator* allocator();
  modlet::HostValues* values();
  modlet::HostHandles* handles();
  modlet::HostLists* lists();
  modlet::HostScripting* scripting();
  modlet::HostNotifier* notifier();
  modlet::HostRegistryCache* registryCache();
  // The Modlet's own dictionary, under which registration adds its entries.
  modlet::HostDict* modletDictionary();

  // --- allocator ------------------------------------------------------------------------------
  std::size_t liveBlocks() const;
  // Allocation number n (counted from now, 0 = the next) and all after it fail; nothing: none fail.
  void failAllocationsFrom(std::optional<int> n);

  // --- values ---------------------------------------------------------------------------------
  std::size_t liveValues() const;  // values holding memory that were not released yet

  // --- handles --------------------------------------------------------------------------------
  std::size_t liveHandles() const;
  std::vector<std::uint32_t> liveHandleSizes() const;  // in the order the handles were made
  void failResizes(bool fail);

  // --- scripting ------------------------------------------------------------------------------
  // "value" with this expression (letter case ignored) answers this; other expressions fail.
  void setEvaluation(const std::string& expression, EvaluatedValue value);
  const std::vector<std::string>& transcript() const;  // texts given to "do", and noted events
  // An event the host's scripts received by another road than "do" (a sprite's messages and cue
  // points), in the order it arrived among the "do" texts.
  void noteInTranscript(std::string line);
  // A sprite handler that a "do" of "SendSprite N, #HANDLER, ..." runs: it sets "the result" to
  // RESULT ("#Name" a symbol, a whole number an integer, else text). A handler outside this
  // table leaves "the result" void.
  void setHandlerResult(const std::string& handler, const std::string& result);
  int evaluations() const;  // "value" calls so far

  // --- notifier -------------------------------------------------------------------------------
  // Calls every listener of the notice; answers the last non-zero result, or 0.
  modlet::Result broadcast(const modlet::Guid& notice);
  std::size_t listenerCount() const;
  // Releases every listener (before the library is unloaded).
  void dropListeners();

  // --- registry -------------------------------------------------------------------------------
  const std::vector<RegistryEntry>& registryEntries() const;
  // One line per entry ("entry {class} {interface}") and per value ("  key type size hex").
  std::string registryDump() const;
  // addEntry answers null dictionaries for the entry with this index (counted from 0).
  void refuseDictionaryForEntry(std::optional<int> index);

  // --- streams --------------------------------------------------------------------------------
  // A stream over a file (the caller holds the one reference). Fault injection: open fails, or
  // reads and writes stop after `bytesBeforeFailure` bytes.
  modlet::HostStream* newFileStream(const std::string& path, StreamFaults faults = {});

  // --- references -----------------------------------------------------------------------------
  // References the plug-in took on long-lived host objects and has not given back.
  int outstandingReferences() const;
  int resourceUsesOpen() const;

  struct Impl;

 private:
  Kind kind_ = Kind::Scripting;
  std::vector<modlet::Guid> withheld_;
  ModletLibrary* library_ = nullptr;
  std::vector<std::pair<modlet::Guid, ObjectFactory>> factories_;
  std::map<std::int32_t, PictureMember> memberPictures_;
  bool hideResources_ = false;
  std::unique_ptr<Impl> impl_;

  friend struct Impl;
};

}  // namespace host
