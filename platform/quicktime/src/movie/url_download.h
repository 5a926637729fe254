// Fetching the bytes a URL names into a private temporary file, through FFmpeg's http and https
// protocols only: a URL (or a server's redirect) never reaches a local file or another protocol.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "quicktime/movie_types.h"

namespace qt {

// A file of ours in the temporary folder, removed when its last owner lets go.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// How long one download may take in all, however steadily a server trickles its bytes.
inline constexpr std::chrono::seconds kDownloadDeadline{600};

// kCouldNotResolveDataRef for a URL that is not fetchable, cannot be reached, answers with an
// HTTP error, breaks off, sends less than 1 KB in 30 s, passes 2 GB or is not all in by
// `deadline`, or when downloads are cancelled; kIoErr when the temporary file cannot be written.
// Runs on the calling thread until the last byte is in.
MovieError downloadUrl(const std::string& url, std::shared_ptr<const TemporaryFile>& file,
                       std::chrono::seconds deadline = kDownloadDeadline);

}  // namespace qt
