#include "movie_files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <quicktime/movie_writer.h>

#include "member_media.h"

namespace cinebox {

namespace {

// A host path object, released when it goes.
class HostPathHolder {
 public:
  explicit HostPathHolder(modlet::HostCallback* callback) {
    void* out = nullptr;
    if (callback && callback->ops->createInstance(callback, &modlet::kClsidHostPath, &modlet::kIidHostPath,
                                                  &out) == modlet::kOk)
      path_ = static_cast<modlet::HostPath*>(out);
  }
  ~HostPathHolder() {
    if (path_) path_->ops->release(path_);
  }
  HostPathHolder(const HostPathHolder&) = delete;
  HostPathHolder& operator=(const HostPathHolder&) = delete;
  modlet::HostPath* get() const { return path_; }

  std::string text() const {
    std::uint32_t length = 0;
    if (!path_ || path_->ops->length(path_, &length) != modlet::kOk) return {};
    std::string text(std::size_t(length) + 1, '\0');
    if (path_->ops->copy(path_, text.data(), length + 1) != modlet::kOk) return {};
    text.resize(length);
    return text;
  }

 private:
  modlet::HostPath* path_ = nullptr;
};

// The movie made for a player starts inactive; the player activates it when it plays.
std::unique_ptr<qtml::Movie> inactive(std::unique_ptr<qtml::Movie> movie) {
  if (movie) movie->setActive(false);
  return movie;
}

// A copy of the whole edited movie, so the player that edits it keeps its own.
std::unique_ptr<qtml::Movie> copyOfEditedMovie(MemberMedia& member) {
  MoviePlayer* player = member.editedMovie()->editingPlayer();
  qtml::Movie* source = player ? player->movie() : nullptr;
  if (!source) return nullptr;
  auto copy = qtml::Movie::newEmpty(source->timeScale());
  qtml::TimeValue start = 0, duration = 0;
  source->selection(start, duration);
  source->setSelection(0, source->duration());
  copy->pasteMovie(*source);
  source->setSelection(start, duration);
  return copy;
}

}  // namespace

modlet::Result GetMemberPath(const MemberMedia& member, MemberPath which, std::string& out) {
  out.clear();
  modlet::HostMediaFile* file = member.mediaFile();
  if (!file) return modlet::kNotReady;
  HostPathHolder path(member.callback());
  if (!path.get()) return modlet::kOutOfMemory;
  const modlet::Result r = which == MemberPath::FileName ? file->ops->fileName(file, path.get())
                                                         : file->ops->localCopy(file, path.get());
  if (r != modlet::kOk) return r;
  out = path.text();
  return modlet::kOk;
}

bool IsRemotePath(modlet::HostCallback* callback, const std::string& text) {
  HostPathHolder path(callback);
  if (!path.get() || path.get()->ops->set(path.get(), text.c_str(), -1, 0, 0) != modlet::kOk) return false;
  return path.get()->ops->isRemote(path.get()) != 0;
}

modlet::Result SetMediaFilePath(modlet::HostCallback* callback, modlet::HostMediaFile* file,
                                const std::string& text) {
  HostPathHolder path(callback);
  if (!file || !path.get()) return modlet::kNotReady;
  const modlet::Result r = path.get()->ops->set(path.get(), text.c_str(), -1, 0, 0);
  return r != modlet::kOk ? r : file->ops->setFile(file, path.get());
}

bool IsStreamingUrl(const MemberMedia& member, const std::string& path) {
  return member.flag(kFlagStreaming) && IsRemotePath(member.callback(), path);
}

modlet::Result OpenMovieFile(const std::string& path, int permission) {
  if (path.empty()) return modlet::kBadArgument;
  bool allowed = ::access(path.c_str(), permission == kPermissionReadWrite ? R_OK | W_OK : R_OK) == 0;
  if (!allowed && permission == kPermissionReadWrite) allowed = ::access(path.c_str(), R_OK) == 0;
  if (!allowed || !qtml::Movie::openFile(path)) return modlet::kBadArgument;
  return modlet::kOk;
}

modlet::Result OpenMemberFile(MemberMedia& member) {
  std::string name;
  GetMemberPath(member, MemberPath::FileName, name);
  modlet::Result r = modlet::kOk;
  if (!IsStreamingUrl(member, name)) {
    std::string local;
    GetMemberPath(member, MemberPath::LocalCopy, local);
    r = OpenMovieFile(local, kPermissionRead);
    if (r == modlet::kOk) member.setOpenMovie(local, member.movieResourceId());
  }
  member.setState(r == modlet::kOk ? kStateFileOpen : kStateOpenFailed, true);
  return r;
}

bool IsMediaValid(MemberMedia& member) {
  if (member.state() & kStateFileOpen) return true;
  if (member.state() & kStateOpenFailed) return false;
  return OpenMemberFile(member) == modlet::kOk;
}

std::unique_ptr<qtml::Movie> OpenMemberMovie(MemberMedia& member) {
  if (member.editedMovie()) return copyOfEditedMovie(member);
  if (!(member.state() & (kStateFileOpen | kStateOpenFailed))) OpenMemberFile(member);
  if (member.state() & kStateOpenFailed) return qtml::Movie::newEmpty();
  std::string name;
  std::unique_ptr<qtml::Movie> movie;
  if (GetMemberPath(member, MemberPath::FileName, name) == modlet::kOk) {
    movie = IsStreamingUrl(member, name) ? MovieFromUrl(name) : qtml::Movie::openFile(member.openMoviePath());
  }
  if (!movie) member.setState(kStateOpenFailed, true);
  return inactive(std::move(movie));
}

int32_t PercentStreamed(MemberMedia& member) {
  std::string name;
  if (GetMemberPath(member, MemberPath::FileName, name) != modlet::kOk) return 0;
  if (IsStreamingUrl(member, name)) {
    MoviePlayer* player = member.GetAnyPlayer(true);
    return player && player->HasFlag(Open) ? player->GetPercentStreamed() : 0;
  }
  modlet::HostMediaFile* file = member.mediaFile();
  modlet::HostDownload* download = nullptr;
  if (file->ops->download(file, &download) != modlet::kOk || !download) return 0;
  std::uint32_t total = 0, received = 0;
  const bool known = download->ops->totalBytes(download, &total) == modlet::kOk &&
                     download->ops->receivedBytes(download, &received) == modlet::kOk;
  download->ops->release(download);
  if (!known || total == 0) return 0;
  // 64 bits: received x 100 overflows 32 bits above 42 MB.
  return int32_t(std::min<std::uint64_t>(std::uint64_t(received) * 100 / total, 100));
}

modlet::Result CreateEmptyMovieFile(const std::string& path) {
  if (path.empty()) return qtml::kParamErr;
  // Written beside the target and renamed over it only when complete.
  const std::string temporary = path + ".new-XXXXXX";
  std::string name = temporary;
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return qtml::kPermissionErr;
  ::close(fd);
  auto movie = qtml::Movie::newEmpty();
  if (!movie) {
    std::remove(name.c_str());
    return modlet::kOutOfMemory;
  }
  const qtml::MovieError error = qtml::writeMovieFile(name, movie->description(), {});
  if (error != qtml::kNoErr || std::rename(name.c_str(), path.c_str()) != 0) {
    std::remove(name.c_str());
    return error != qtml::kNoErr ? modlet::Result(error) : modlet::Result(qtml::kPermissionErr);
  }
  return modlet::kOk;
}

std::unique_ptr<qtml::Movie> MovieFromUrl(const std::string& url) {
  if (url.empty()) return nullptr;
  return inactive(qtml::Movie::openFile(url));
}

modlet::Result SaveEditedMovie(MemberMedia& member) {
  EditedMovieActor* actor = member.editedMovie();
  MoviePlayer* player = actor ? actor->editingPlayer() : nullptr;
  qtml::Movie* movie = player ? player->movie() : nullptr;
  if (!movie) return modlet::kNotReady;
  std::string local;
  GetMemberPath(member, MemberPath::LocalCopy, local);
  if (OpenMovieFile(local, kPermissionReadWrite) != modlet::kOk) return modlet::kNotReady;
  const qtml::MatrixRecord saved = movie->matrix();
  movie->setMatrix(qtml::identityMatrix());
  if (member.movieResourceId() == 0) member.setMovieResourceId(-1);
  qtml::updateMovieResource(local, movie->description());
  movie->setMatrix(saved);
  member.DropEditedMovie();
  return modlet::kOk;
}

}  // namespace cinebox
