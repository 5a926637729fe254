/*
 * Finds a member's file name and local copy through the host's media-file object, then opens,
 * creates, measures and saves the QuickTime movies behind them. Most functions start from
 * GetMemberPath; a member with the streaming flag and a remote name takes the URL route, while
 * other files are checked with access() and opened from the host's local copy. The member's state
 * bits kStateFileOpen and kStateOpenFailed keep the outcome of OpenMemberFile, so IsMediaValid and
 * OpenMemberMovie reuse it instead of opening again. Movies handed out are made inactive, an
 * edited movie is copied for each new player, and SaveEditedMovie writes it back into the local
 * copy.
 */
#include "member/movie_files.h"

#include <algorithm>
#include <cstring>

#include <quicktime/data_reference.h>
#include <quicktime/memory.h>
#include <quicktime/movie_writer.h>

#include "frame/allocation.h"
#include "frame/path_ref.h"
#include "member/member_media.h"

namespace cinebox {

namespace {

// The path's whole text (nothing cut), or empty.
std::string textOf(const PathRef& path, modlet::HostAllocator* allocator) {
  // The host allocates the text; it is copied into the string and released, and a null text yields
  // an empty string.
  char* text = path.text(allocator);
  if (!text) return {};
  std::string copy = text;
  release(allocator, text);
  return copy;
}

// The movie made for a player starts inactive; the player activates it when it plays.
std::unique_ptr<qt::Movie> inactive(std::unique_ptr<qt::Movie> movie) {
  if (movie) movie->setActive(false);
  return movie;
}

// A copy of the whole edited movie, so the player that edits it keeps its own.
std::unique_ptr<qt::Movie> copyOfEditedMovie(MemberMedia& member) {
  MoviePlayer* player = member.editedMovie()->editingPlayer();
  qt::Movie* source = player ? player->movie() : nullptr;
  // Without a live editing player there is nothing to copy, and the caller gets null.
  if (!source) return nullptr;
  auto copy = qt::Movie::newEmpty(source->timeScale());
  qt::TimeValue start = 0, duration = 0;
  // The source's selection is saved, widened to the whole movie so pasteMovie copies all of it,
  // then restored: a selection of start 100, duration 50 is back to 100, 50 afterwards.
  source->selection(start, duration);
  source->setSelection(0, source->duration());
  copy->pasteMovie(*source);
  source->setSelection(start, duration);
  return copy;
}

}  // namespace

modlet::Result GetMemberPath(const MemberMedia& member, MemberPath which, std::string& out) {
  // Cleared first, so on any failure the caller sees an empty string.
  out.clear();
  modlet::HostMediaFile* file = member.mediaFile();
  if (!file) return modlet::kNotReady;
  const PluginContext& context = member.context();
  // An empty host path for the media file to fill in; failing to make one is reported as
  // kOutOfMemory.
  const PathRef path = PathRef::wrap(context.callback(), nullptr);
  if (!path.path()) return modlet::kOutOfMemory;
  const modlet::Result r = which == MemberPath::FileName ? file->ops->fileName(file, path.path())
                                                         : file->ops->localCopy(file, path.path());
  if (r != modlet::kOk) return r;
  out = textOf(path, context.allocator());
  return modlet::kOk;
}

bool IsRemotePath(modlet::HostCallback* host, const std::string& text) {
  const PathRef path = PathRef::fromText(host, text.c_str());
  // A path the host cannot build from the text counts as not remote.
  return path.path() && path.path()->ops->isRemote(path.path()) != 0;
}

modlet::Result SetMediaFilePath(const MemberMedia& member, const std::string& text) {
  modlet::HostMediaFile* file = member.mediaFile();
  const PathRef path = PathRef::fromText(member.context().callback(), text.c_str());
  // A missing media file and an unbuildable path both give kNotReady.
  if (!file || !path.path()) return modlet::kNotReady;
  return file->ops->setFile(file, path.path());
}

bool IsStreamingUrl(const MemberMedia& member, const std::string& path) {
  // Both are needed: a remote name without the streaming flag is opened through the host's local
  // copy like any file.
  return member.flag(kFlagStreaming) && IsRemotePath(member.context().callback(), path);
}

modlet::Result OpenMovieFile(const std::string& path, int permission) {
  if (path.empty()) return modlet::kBadArgument;
  // Read-write asks for read and write access; when that fails it falls back to read access alone,
  // and the file must then also open as a movie, which is discarded at once.
  bool allowed = ::access(path.c_str(), permission == kPermissionReadWrite ? R_OK | W_OK : R_OK) == 0;
  if (!allowed && permission == kPermissionReadWrite) allowed = ::access(path.c_str(), R_OK) == 0;
  if (!allowed || !qt::Movie::openFile(path)) return modlet::kBadArgument;
  return modlet::kOk;
}

modlet::Result OpenMemberFile(MemberMedia& member) {
  std::string name;
  // The lookup's result is ignored; a failure leaves the name empty.
  GetMemberPath(member, MemberPath::FileName, name);
  modlet::Result r = modlet::kOk;
  // A streaming URL is not opened here: r stays kOk and the state becomes kStateFileOpen.
  if (!IsStreamingUrl(member, name)) {
    std::string local;
    GetMemberPath(member, MemberPath::LocalCopy, local);
    // An empty local path gives kBadArgument and so sets kStateOpenFailed.
    r = OpenMovieFile(local, kPermissionRead);
    if (r == modlet::kOk) member.setOpenMovie(local, member.movieResourceId());
  }
  member.setState(r == modlet::kOk ? kStateFileOpen : kStateOpenFailed, true);
  return r;
}

bool IsMediaValid(MemberMedia& member) {
  // The cached bits decide first; only when neither is set is the file opened.
  if (member.state() & kStateFileOpen) return true;
  if (member.state() & kStateOpenFailed) return false;
  return OpenMemberFile(member) == modlet::kOk;
}

std::unique_ptr<qt::Movie> OpenMemberMovie(MemberMedia& member) {
  // An edited movie takes precedence over the file, so players see the unsaved edits.
  if (member.editedMovie()) return copyOfEditedMovie(member);
  if (!(member.state() & (kStateFileOpen | kStateOpenFailed))) OpenMemberFile(member);
  // After a failed open an empty movie is returned instead of null.
  if (member.state() & kStateOpenFailed) return qt::Movie::newEmpty();
  std::string name;
  std::unique_ptr<qt::Movie> movie;
  if (GetMemberPath(member, MemberPath::FileName, name) == modlet::kOk) {
    // The host's copy of a URL's movie follows no data reference, as the URL itself would not.
    const auto references = IsRemotePath(member.context().callback(), name)
                                ? qt::DataReferences::None
                                : qt::DataReferences::BesideTheMovie;
    // The file route opens the path OpenMemberFile recorded, that is, the local copy.
    movie = IsStreamingUrl(member, name) ? MovieFromUrl(name)
                                         : qt::Movie::openFile(member.openMoviePath(), references);
  }
  // Marks the failure so later calls return empty movies without trying again.
  if (!movie) member.setState(kStateOpenFailed, true);
  return inactive(std::move(movie));
}

int32_t PercentStreamed(MemberMedia& member) {
  std::string name;
  if (GetMemberPath(member, MemberPath::FileName, name) != modlet::kOk) return 0;
  if (IsStreamingUrl(member, name)) {
    MoviePlayer* player = member.GetAnyPlayer(true);
    // For a streaming URL the player's own figure counts, and only once it is open.
    return player && player->HasFlag(Open) ? player->GetPercentStreamed() : 0;
  }
  modlet::HostMediaFile* file = member.mediaFile();
  modlet::HostDownload* download = nullptr;
  // The download object is released once both sizes are read, whether or not they were.
  if (file->ops->download(file, &download) != modlet::kOk || !download) return 0;
  std::uint32_t total = 0, received = 0;
  const bool known = download->ops->totalBytes(download, &total) == modlet::kOk &&
                     download->ops->receivedBytes(download, &received) == modlet::kOk;
  download->ops->release(download);
  // A total of 0 would divide by zero, so an unknown size reads as 0 percent.
  if (!known || total == 0) return 0;
  // 64 bits: received x 100 overflows 32 bits above 42 MB.
  return int32_t(std::min<std::uint64_t>(std::uint64_t(received) * 100 / total, 100));
}

modlet::Result CreateEmptyMovieFile(const std::string& path) {
  if (path.empty()) return qt::kParamErr;
  auto movie = qt::Movie::newEmpty();
  if (!movie) return modlet::kOutOfMemory;
  // The movie writer replaces a file only once the new one is complete, through links too.
  const qt::MovieError error = qt::writeMovieFile(path, movie->description(), {});
  return error != qt::kNoErr ? modlet::Result(error) : modlet::kOk;
}

std::unique_ptr<qt::Movie> MovieFromUrl(const std::string& url) {
  if (url.empty()) return nullptr;
  // QuickTime takes a URL as a 'url ' data reference: a handle holding the text and its zero.
  qt::Handle reference = qt::newHandle(long(url.size() + 1));
  if (!reference) return nullptr;
  // The handle is locked only for the copy so its block stays in place.
  qt::hLock(reference);
  std::memcpy(*reference, url.c_str(), url.size() + 1);
  qt::hUnlock(reference);
  std::unique_ptr<qt::Movie> movie;
  // A failed call leaves null; the handle is disposed either way.
  if (qt::newMovieFromDataRef(&movie, 0, reference, qt::kUrlDataRefType) != qt::kNoErr) movie.reset();
  qt::disposeHandle(reference);
  return inactive(std::move(movie));
}

std::unique_ptr<qt::Movie> OpenMovieForActor(modlet::HostCallback* host, const std::string& path,
                                             bool isUrl) {
  if (isUrl) return MovieFromUrl(path);
  // A remote path that is not a URL is never read from disk; it gets an empty movie.
  if (IsRemotePath(host, path)) return inactive(qt::Movie::newEmpty());
  // The file is checked first, then opened again as the movie returned.
  if (OpenMovieFile(path, kPermissionRead) != modlet::kOk) return nullptr;
  return inactive(qt::Movie::openFile(path));
}

modlet::Result SaveEditedMovie(MemberMedia& member) {
  EditedMovieActor* actor = member.editedMovie();
  MoviePlayer* player = actor ? actor->editingPlayer() : nullptr;
  qt::Movie* movie = player ? player->movie() : nullptr;
  // Any missing link in actor, player and movie gives kNotReady.
  if (!movie) return modlet::kNotReady;
  std::string local;
  GetMemberPath(member, MemberPath::LocalCopy, local);
  if (OpenMovieFile(local, kPermissionReadWrite) != modlet::kOk) return modlet::kNotReady;
  const qt::MatrixRecord saved = movie->matrix();
  // The movie is written with an identity matrix and gets its own matrix back after both success
  // and failure.
  movie->setMatrix(qt::identityMatrix());
  if (member.movieResourceId() == 0) member.setMovieResourceId(-1);
  // The file is replaced whole only once the new one is written; a failed write leaves it as it
  // was and the member keeps its edits, so nothing is lost.
  const qt::MovieError written = qt::updateMovieResource(local, movie->description());
  movie->setMatrix(saved);
  if (written != qt::kNoErr) return modlet::Result(written);  // QuickTime's code, sign-extended
  // Only after a successful write are the edits dropped, so the next OpenMemberMovie reads the
  // saved file.
  member.DropEditedMovie();
  return modlet::kOk;
}

}  // namespace cinebox
