// A member's movie file: its name and local copy through the host's media-file object, opening
// the movie for players and the thumbnail, how much of it has arrived, empty movie files for new
// members and saving an edited movie back into its file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <host/modlet_abi.h>
#include <quicktime/movie.h>

namespace cinebox {

class MemberMedia;

// Which of the media file's names to read.
enum class MemberPath { FileName, LocalCopy };
// The whole path text (nothing cut); the host's code on failure, kNotReady without a media file.
modlet::Result GetMemberPath(const MemberMedia& member, MemberPath which, std::string& out);
// The host path's own test: http:, https: and rtsp: are remote.
bool IsRemotePath(modlet::HostCallback* host, const std::string& path);
bool IsStreamingUrl(const MemberMedia& member, const std::string& path);
// Links the member's media file to `path`.
modlet::Result SetMediaFilePath(const MemberMedia& member, const std::string& path);

modlet::Result OpenMemberFile(MemberMedia& member);
bool IsMediaValid(MemberMedia& member);
// A new movie for one player or the thumbnail, or null (state bit 2 then set).
std::unique_ptr<qt::Movie> OpenMemberMovie(MemberMedia& member);
// 0 to 100.
int32_t PercentStreamed(MemberMedia& member);
// 0; kNotReady without an edited movie or a writable file; QuickTime's error (sign-extended) when
// the write fails, in which case the file is as it was and the member keeps its edits.
modlet::Result SaveEditedMovie(MemberMedia& member);

inline constexpr int kPermissionRead = 1;
inline constexpr int kPermissionReadWrite = 3;
// 0, or kBadArgument for an empty path or a file that cannot be opened as a movie.
modlet::Result OpenMovieFile(const std::string& path, int permission);
// A file holding one empty movie. An existing file is replaced only once the new one is complete.
modlet::Result CreateEmptyMovieFile(const std::string& path);
std::unique_ptr<qt::Movie> MovieFromUrl(const std::string& url);
// A sprite's own movie: fetched from the URL when `isUrl`, an empty one for any other remote path
// (which is never read as a local file), else read from the file; inactive; null on failure.
std::unique_ptr<qt::Movie> OpenMovieForActor(modlet::HostCallback* host, const std::string& path, bool isUrl);

}  // namespace cinebox
