// A member's site in the host: change flags, media-box reports and the member's linked file.
#include <sys/stat.h>

#include <strings.h>
#include <cstring>

#include "host/modlet_member_host.h"
#include "media_download.h"

namespace host {

namespace {

// Every face the site hands out sits first in a Part beside a pointer to the shared State, so
// State::of recovers the State from any face pointer with a plain cast.
template <typename Face>
struct Part {
  Face face;
  MemberSite::State* state;
};

// Asks the path for its length, copies that many characters plus a terminator into a buffer of
// length + 1, then drops the terminator. A null path or any failed call gives an empty string.
std::string pathText(modlet::HostPath* path) {
  std::uint32_t length = 0;
  if (!path || path->ops->length(path, &length) != modlet::kOk) return {};
  std::string text(std::size_t(length) + 1, '\0');
  if (path->ops->copy(path, text.data(), length + 1) != modlet::kOk) return {};
  text.resize(length);
  return text;
}

}  // namespace

struct MemberSite::State {
  // The face handed to the asset: a plain object, since the asset calls it as one before it asks
  // for the site's interfaces.
  Part<modlet::Object> handed;
  Part<modlet::HostAssetSite> site;
  Part<modlet::HostMediaFile> file;
  Part<modlet::HostDownload> download;
  Part<modlet::HostMemberReference> reference;
  // One count is shared by every face. Each successful query and each download handout adds one
  // and each release takes one, and nothing is freed at zero because the MemberSite owns the
  // State.
  int references = 0;
  std::int32_t castLib = 1, member = 1;
  std::uint32_t changeFlags = 0;
  int mediaBoxChanges = 0;
  std::string fileName;
  std::string localPath;
  std::string downloadProblem;
  bool streaming = true;
  std::int32_t reloadValue = 0;
  std::uint32_t total = 0, received = 0;
  // The download is held so its cache file lasts as long as the link, and resetting it removes the
  // previous download's file.
  std::unique_ptr<MediaDownload> fetched;

  template <typename Face>
  static State* of(Face* face) {
    return reinterpret_cast<Part<Face>*>(face)->state;
  }
  // Only the site, media-file and member-reference faces are found here; the handed object and the
  // download face are not, and a miss leaves the count unchanged.
  modlet::Result query(const modlet::Guid& iid, void** out) {
    *out = nullptr;
    if (iid == modlet::kIidHostAssetSite) *out = &site.face;
    if (iid == modlet::kIidHostMediaFile) *out = &file.face;
    if (iid == modlet::kIidHostMemberReference) *out = &reference.face;
    if (!*out) return modlet::kNoSuchInterface;
    ++references;
    return modlet::kOk;
  }
  void link(const std::string& name) {
    fileName = name;
    // Dropping the old download first removes its cache file, and its problem is cleared, before
    // the new name is looked at.
    fetched.reset();
    downloadProblem.clear();
    if (strncasecmp(name.c_str(), "http://", 7) == 0) {
      fetched = MediaDownload::fetch(name);
      // A copy that could not be kept whole is no local copy.
      localPath = fetched->failed() ? std::string() : fetched->cachePath();
      downloadProblem = fetched->problem();
      total = fetched->total();
      received = fetched->received();
      return;
    }
    localPath = name;
    struct stat info;
    // Both counts become the file's size, or 0 when stat fails, so a missing file reads as nothing
    // announced and nothing received.
    total = received = stat(name.c_str(), &info) == 0 ? std::uint32_t(info.st_size) : 0;
  }
};

namespace {

using State = MemberSite::State;

template <typename Face>
modlet::Result query(Face* self, const modlet::Guid* iid, void** out) {
  return State::of(self)->query(*iid, out);
}
template <typename Face>
std::uint32_t addRef(Face* self) {
  return std::uint32_t(++State::of(self)->references);
}
template <typename Face>
std::uint32_t release(Face* self) {
  return std::uint32_t(--State::of(self)->references);
}

const modlet::ObjectOps kHandedOps = {query, addRef, release};

// The entries fill HostAssetSiteOps in slot order, and the nullptr slot has no handler.
const modlet::HostAssetSiteOps kSiteOps = {
    query,
    addRef,
    release,
    [](modlet::HostAssetSite* self, std::uint32_t* out) {
      *out = State::of(self)->changeFlags;
      return modlet::kOk;
    },
    [](modlet::HostAssetSite* self, std::uint32_t flags) {
      State::of(self)->changeFlags = flags;
      return modlet::kOk;
    },
    nullptr,
    [](modlet::HostAssetSite* self) {
      // Each media-box report only bumps a counter, which mediaBoxChanges reads back.
      ++State::of(self)->mediaBoxChanges;
      return modlet::kOk;
    },
};

modlet::Result setPath(modlet::HostPath* path, const std::string& text) {
  // A null out path gives kBadArgument; otherwise the path's own set decides the result.
  return path ? path->ops->set(path, text.c_str(), -1, 0, 0) : modlet::kBadArgument;
}

const modlet::HostMediaFileOps kFileOps = [] {
  modlet::HostMediaFileOps ops{};
  ops.queryInterface = query;
  ops.addRef = addRef;
  ops.release = release;
  ops.setFile = [](modlet::HostMediaFile* self, modlet::HostPath* path) {
    if (!path) return modlet::kBadArgument;
    State::of(self)->link(pathText(path));
    return modlet::kOk;
  };
  ops.fileName = [](modlet::HostMediaFile* self, modlet::HostPath* out) {
    return setPath(out, State::of(self)->fileName);
  };
  ops.localCopy = [](modlet::HostMediaFile* self, modlet::HostPath* out) {
    return setPath(out, State::of(self)->localPath);
  };
  ops.reload = [](modlet::HostMediaFile* self, std::int32_t value) {
    State::of(self)->reloadValue = value;
    return modlet::kOk;
  };
  ops.download = [](modlet::HostMediaFile* self, modlet::HostDownload** out) {
    State* state = State::of(self);
    // The download face is reached only here, and handing it out counts as a reference just as a
    // query does.
    ++state->references;
    *out = &state->download.face;
    return modlet::kOk;
  };
  ops.useStreaming = [](modlet::HostMediaFile* self, std::int32_t on) {
    State::of(self)->streaming = on != 0;
    return modlet::kOk;
  };
  return ops;
}();

const modlet::HostDownloadOps kDownloadOps = [] {
  modlet::HostDownloadOps ops{};
  ops.queryInterface = query;
  ops.addRef = addRef;
  ops.release = release;
  ops.totalBytes = [](modlet::HostDownload* self, std::uint32_t* out) {
    *out = State::of(self)->total;
    return modlet::kOk;
  };
  ops.receivedBytes = [](modlet::HostDownload* self, std::uint32_t* out) {
    *out = State::of(self)->received;
    return modlet::kOk;
  };
  return ops;
}();

const modlet::HostMemberReferenceOps kReferenceOps = [] {
  modlet::HostMemberReferenceOps ops{};
  ops.queryInterface = query;
  ops.addRef = addRef;
  ops.release = release;
  ops.numbers = [](modlet::HostMemberReference* self, std::int32_t* castLib, std::int32_t* member) {
    if (!castLib || !member) return modlet::kBadArgument;
    *castLib = State::of(self)->castLib;
    *member = State::of(self)->member;
    return modlet::kOk;
  };
  return ops;
}();

}  // namespace

// Each Part is pointed at the State after make_unique, because the State's address is fixed only
// once it is allocated.
MemberSite::MemberSite() : state_(std::make_unique<State>()) {
  state_->handed = {{&kHandedOps}, state_.get()};
  state_->site = {{&kSiteOps}, state_.get()};
  state_->file = {{&kFileOps}, state_.get()};
  state_->download = {{&kDownloadOps}, state_.get()};
  state_->reference = {{&kReferenceOps}, state_.get()};
}
MemberSite::~MemberSite() = default;

modlet::Object* MemberSite::object() {
  return &state_->handed.face;
}
std::uint32_t MemberSite::changeFlags() const {
  return state_->changeFlags;
}
void MemberSite::setChangeFlags(std::uint32_t flags) {
  state_->changeFlags = flags;
}
int MemberSite::mediaBoxChanges() const {
  return state_->mediaBoxChanges;
}
void MemberSite::linkFile(const std::string& nameOrUrl) {
  state_->link(nameOrUrl);
}
const std::string& MemberSite::fileName() const {
  return state_->fileName;
}
const std::string& MemberSite::localPath() const {
  return state_->localPath;
}

const std::string& MemberSite::downloadProblem() const {
  return state_->downloadProblem;
}

// This cancels every download in the process, not only this site's.
void MemberSite::cancelDownloads() {
  MediaDownload::cancelAll();
}
bool MemberSite::streaming() const {
  return state_->streaming;
}
void MemberSite::setStreaming(bool on) {
  state_->streaming = on;
}
std::int32_t MemberSite::reloadValue() const {
  return state_->reloadValue;
}
std::uint32_t MemberSite::totalBytes() const {
  return state_->total;
}
std::uint32_t MemberSite::receivedBytes() const {
  return state_->received;
}
// These counts hold only until the next link, which sets them again.
void MemberSite::setDownloadCounts(std::uint32_t total, std::uint32_t received) {
  state_->total = total;
  state_->received = received;
}
void MemberSite::setMemberNumbers(std::int32_t castLib, std::int32_t member) {
  state_->castLib = castLib;
  state_->member = member;
}
int MemberSite::references() const {
  return state_->references;
}

}  // namespace host
