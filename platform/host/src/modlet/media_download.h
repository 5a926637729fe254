// A URL read start to end into a temporary cache file, as the host downloads a member's movie.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace host {

class MediaDownload {
 public:
  // Blocks until the transfer ends, holding no more of it than one read buffer whatever the server
  // declares. A failed transfer leaves the bytes that came and a total of what the server
  // announced (0 when it announced nothing); one whose bytes could not all be kept (over 2 GB, a
  // full temporary folder), that went silent (or sent less than 1 KB) for 30 s or that the host
  // cancelled is `failed`, and `problem` says why.
  static std::unique_ptr<MediaDownload> fetch(const std::string& url);
  // Ends every download in progress and any that starts before it returns as failed. Safe to call
  // from any thread and from a signal handler.
  static void cancelAll();
  ~MediaDownload();  // removes the cache file
  MediaDownload(const MediaDownload&) = delete;
  MediaDownload& operator=(const MediaDownload&) = delete;

  const std::string& cachePath() const { return cachePath_; }
  std::uint32_t total() const { return total_; }
  std::uint32_t received() const { return received_; }
  bool failed() const { return failed_; }
  const std::string& problem() const { return problem_; }

 private:
  MediaDownload() = default;
  std::string cachePath_;
  std::uint32_t total_ = 0, received_ = 0;
  bool failed_ = false;
  std::string problem_;
};

}  // namespace host
