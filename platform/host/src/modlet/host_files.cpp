// Files as the host offers them: streams (with fault injection), paths and file probes.
#include <sys/stat.h>

#include <strings.h>
#include <cstdio>
#include <cstring>

#include "host_impl.h"

namespace host {

namespace {

// One file stream: file is open from a successful open until close. transferred counts the bytes
// moved since the last open, and the injected byte limit is measured against it. The destructor
// closes a file still open.
struct StreamObject : CountedObject<modlet::HostStream> {
  std::string path;
  StreamFaults faults;
  std::FILE* file = nullptr;
  std::uint32_t transferred = 0;
  ~StreamObject() {
    if (file) std::fclose(file);
  }
  // How many of `count` bytes may still pass before the injected failure.
  std::uint32_t allowance(std::uint32_t count) const {
    // With no limit, every byte passes. Example: limit 10, transferred 6, count 8 leaves 4 and
    // returns 4; once 10 bytes have passed, it returns 0.
    if (!faults.bytesBeforeFailure) return count;
    const std::uint32_t left =
        *faults.bytesBeforeFailure > transferred ? *faults.bytesBeforeFailure - transferred : 0;
    return std::min(count, left);
  }
};

StreamObject* streamOf(modlet::HostStream* self) {
  return reinterpret_cast<StreamObject*>(self);
}

// Rejects a second open while one is open, an injected open failure, and any mode other than read
// or write. The "e" asks glibc for close-on-exec. Resetting transferred makes the limit apply
// afresh to each open.
modlet::Result streamOpen(modlet::HostStream* self, std::int32_t mode, std::uintptr_t) {
  StreamObject* stream = streamOf(self);
  if (stream->file || stream->faults.failOpen) return modlet::kBadArgument;
  if (mode != modlet::kStreamRead && mode != modlet::kStreamWrite) return modlet::kBadArgument;
  stream->file = std::fopen(stream->path.c_str(), mode == modlet::kStreamWrite ? "wbe" : "rbe");
  stream->transferred = 0;
  return stream->file ? modlet::kOk : modlet::kBadArgument;
}

// file is cleared even when fclose fails, so a second close returns kBadArgument.
modlet::Result streamClose(modlet::HostStream* self) {
  StreamObject* stream = streamOf(self);
  if (!stream->file) return modlet::kBadArgument;
  const bool ok = std::fclose(stream->file) == 0;
  stream->file = nullptr;
  return ok ? modlet::kOk : modlet::kBadArgument;
}

// One read or write: up to the injected limit; anything short of `count` is an error.
template <typename Buffer, typename Move>
modlet::Result transfer(modlet::HostStream* self, Buffer buffer, std::uint32_t count, std::uint32_t* done,
                        Move move) {
  StreamObject* stream = streamOf(self);
  if (done) *done = 0;
  // A null buffer is allowed only for a count of zero.
  if (!stream->file || (!buffer && count)) return modlet::kBadArgument;
  // A short move still adds to transferred and to *done, so the caller sees how far it got.
  // Example: limit 4 with count 8 gives done 4 and kBadArgument.
  const auto moved = std::uint32_t(move(buffer, stream->allowance(count), stream->file));
  stream->transferred += moved;
  if (done) *done = moved;
  return moved == count ? modlet::kOk : modlet::kBadArgument;
}

modlet::Result streamRead(modlet::HostStream* self, void* buffer, std::uint32_t count, std::uint32_t* done) {
  return transfer(self, buffer, count, done,
                  [](void* b, std::uint32_t n, std::FILE* f) { return std::fread(b, 1, n, f); });
}

modlet::Result streamWrite(modlet::HostStream* self, const void* buffer, std::uint32_t count,
                           std::uint32_t* done) {
  return transfer(self, buffer, count, done,
                  [](const void* b, std::uint32_t n, std::FILE* f) { return std::fwrite(b, 1, n, f); });
}

// Positional: the slot between read and write is left null.
const modlet::HostStreamOps kStreamOps = {countedQuery, countedAddRef, countedRelease<StreamObject>,
                                          streamOpen,   streamClose,   streamRead,
                                          nullptr,      streamWrite};

struct PathObject : CountedObject<modlet::HostPath> {
  std::string text;
};

PathObject* pathOf(modlet::HostPath* self) {
  return reinterpret_cast<PathObject*>(self);
}

// Only the text is kept; the other arguments are ignored.
modlet::Result pathSet(modlet::HostPath* self, const char* text, std::int32_t, std::uintptr_t,
                       std::uintptr_t) {
  if (!text) return modlet::kBadArgument;
  pathOf(self)->text = text;
  return modlet::kOk;
}

modlet::Result pathLength(modlet::HostPath* self, std::uint32_t* out) {
  if (!out) return modlet::kBadArgument;
  *out = std::uint32_t(pathOf(self)->text.size());
  return modlet::kOk;
}

// Truncates to capacity - 1 bytes and always zero-terminates: "abc" with capacity 3 gives "ab".
// pathLength leaves out the terminator, so a full copy needs length + 1.
modlet::Result pathCopy(modlet::HostPath* self, char* buffer, std::uint32_t capacity) {
  if (!buffer || capacity == 0) return modlet::kBadArgument;
  const std::string& text = pathOf(self)->text;
  const std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return modlet::kOk;
}

std::int32_t pathIsRemote(modlet::HostPath* self) {
  const std::string& text = pathOf(self)->text;
  for (const char* scheme : {"http:", "https:", "rtsp:"})
    if (strncasecmp(text.c_str(), scheme, std::strlen(scheme)) == 0) return 1;
  return 0;
}

const modlet::HostPathOps kPathOps = [] {
  modlet::HostPathOps ops{};
  ops.queryInterface = countedQuery;
  ops.addRef = countedAddRef;
  ops.release = countedRelease<PathObject>;
  ops.set = pathSet;
  ops.length = pathLength;
  ops.copy = pathCopy;
  ops.isRemote = pathIsRemote;
  return ops;
}();

struct ProbeObject : CountedObject<modlet::HostFileProbe> {
  std::string path;
  bool attached = false;
};

ProbeObject* probeOf(modlet::HostFileProbe* self) {
  return reinterpret_cast<ProbeObject*>(self);
}

modlet::Result probeAttach(modlet::HostFileProbe* self, modlet::HostPath* path) {
  // pathOf casts the pointer, so only paths made by this host, recognised by their ops table, are
  // accepted. The text is copied, so setting the path again later leaves the probe as it was.
  if (!path || path->ops != &kPathOps) return modlet::kBadArgument;
  probeOf(self)->path = pathOf(path)->text;
  probeOf(self)->attached = true;
  return modlet::kOk;
}

// The file's size, for a file that exists.
modlet::Result probeResolve(modlet::HostFileProbe* self, std::uintptr_t* out) {
  // A probe that is not attached, or a path stat rejects, gives kBadArgument with out 0. Any path
  // stat accepts, a directory included, gives its size.
  if (!out) return modlet::kBadArgument;
  *out = 0;
  struct stat info;
  if (!probeOf(self)->attached || stat(probeOf(self)->path.c_str(), &info) != 0) return modlet::kBadArgument;
  *out = std::uintptr_t(info.st_size);
  return modlet::kOk;
}

// The same test as probeResolve, answered as 1 or 0.
std::int32_t probeExists(modlet::HostFileProbe* self) {
  struct stat info;
  return probeOf(self)->attached && stat(probeOf(self)->path.c_str(), &info) == 0 ? 1 : 0;
}

const modlet::HostFileProbeOps kProbeOps = [] {
  modlet::HostFileProbeOps ops{};
  ops.queryInterface = countedQuery;
  ops.addRef = countedAddRef;
  ops.release = countedRelease<ProbeObject>;
  ops.attach = probeAttach;
  ops.resolve = probeResolve;
  ops.exists = probeExists;
  return ops;
}();

// Sets the ops table and owner and counts the object in impl->outstanding; every host object here
// is made this way.
template <typename Object, typename Ops>
Object* make(ModletHost::Impl* impl, const Ops* ops) {
  auto* object = new Object;
  object->face.ops = ops;
  object->impl = impl;
  ++impl->outstanding;
  return object;
}

}  // namespace

// The class is checked first: an unknown class gives kNoSuchClass, and a known class asked for
// another interface gives kNoSuchInterface. On failure out is not written.
modlet::Result ModletHost::Impl::createHostObject(const modlet::Guid& classId, const modlet::Guid& iid,
                                                  void** out) {
  if (classId == modlet::kClsidHostPath) {
    if (!(iid == modlet::kIidHostPath)) return modlet::kNoSuchInterface;
    *out = &make<PathObject>(this, &kPathOps)->face;
    return modlet::kOk;
  }
  if (classId == modlet::kClsidHostFileProbe) {
    if (!(iid == modlet::kIidHostFileProbe)) return modlet::kNoSuchInterface;
    *out = &make<ProbeObject>(this, &kProbeOps)->face;
    return modlet::kOk;
  }
  return modlet::kNoSuchClass;
}

// The stream starts closed: every read or write fails until it is opened with a mode.
modlet::HostStream* ModletHost::Impl::newStream(const std::string& path, StreamFaults faults) {
  StreamObject* stream = make<StreamObject>(this, &kStreamOps);
  stream->path = path;
  stream->faults = faults;
  return &stream->face;
}

modlet::HostStream* ModletHost::newFileStream(const std::string& path, StreamFaults faults) {
  return impl_->newStream(path, faults);
}

}  // namespace host
