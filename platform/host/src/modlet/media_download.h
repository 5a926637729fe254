// A URL read start to end into a temporary cache file, as the host downloads a member's movie.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace host {

class MediaDownload {
 public:
  // Blocks until the transfer ends (needs a Qt application object). A failed transfer leaves the
  // bytes that came and a total of what the server announced (0 when it announced nothing); one
  // whose bytes could not all be kept (over 2 GB, a full temporary folder) is `failed`.
  static std::unique_ptr<MediaDownload> fetch(const std::string& url);
  ~MediaDownload();  // removes the cache file
  MediaDownload(const MediaDownload&) = delete;
  MediaDownload& operator=(const MediaDownload&) = delete;

  const std::string& cachePath() const { return cachePath_; }
  std::uint32_t total() const { return total_; }
  std::uint32_t received() const { return received_; }
  bool failed() const { return failed_; }

 private:
  MediaDownload() = default;
  std::string cachePath_;
  std::uint32_t total_ = 0, received_ = 0;
  bool failed_ = false;
};

}  // namespace host
