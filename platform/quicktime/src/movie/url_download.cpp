#include "url_download.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/ascii.h"
#include "quicktime/data_reference.h"

namespace qt {
namespace {

// tcp and tls carry http and https; nothing else may be opened, redirects included.
constexpr char kAllowedProtocols[] = "http,https,tcp,tls";
// Connecting and every read give up after this long without progress (microseconds).
constexpr char kNetworkTimeout[] = "15000000";

std::atomic<bool> downloadsCancelled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "downloads are cancelled from signal handlers");

// A server that sends less than this in kStallWindow has stalled: a trickle of a byte every few
// seconds keeps every read alive and would otherwise be waited on until the deadline.
constexpr uint64_t kLeastBytesPerWindow = 1024;
constexpr std::chrono::seconds kStallWindow{30};

// Where one download stands, for the network calls' interrupt check.
struct Progress {
  using Clock = std::chrono::steady_clock;
  Clock::time_point giveUpAt;
  Clock::time_point windowStart = Clock::now();
  uint64_t windowBytes = 0;
  void add(uint64_t bytes) {
    windowBytes += bytes;
    if (windowBytes < kLeastBytesPerWindow) return;
    windowStart = Clock::now();
    windowBytes = 0;
  }
};

// Ends every blocking network call once the download's deadline has passed, it stalled, or
// downloads are cancelled.
int stopDownload(void* opaque) {
  const auto& progress = *static_cast<const Progress*>(opaque);
  const auto now = Progress::Clock::now();
  return downloadsCancelled.load() || now >= progress.giveUpAt || now - progress.windowStart >= kStallWindow;
}

// FFmpeg trusts any certificate unless told to check it: check against the system's authorities,
// or the file $SSL_CERT_FILE names, as other programs here do.
void requireVerifiedPeer(AVDictionary** options) {
  av_dict_set(options, "tls_verify", "1", 0);
  if (const char* authorities = std::getenv("SSL_CERT_FILE"); authorities && *authorities)
    av_dict_set(options, "ca_file", authorities, 0);
}

struct AvioCloser {
  void operator()(AVIOContext* io) const { avio_closep(&io); }
};

bool writeAll(int fd, const uint8_t* bytes, size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written <= 0) return false;
    bytes += written;
    length -= size_t(written);
  }
  return true;
}

}  // namespace

void setUrlDownloadsCancelled(bool cancelled) {
  downloadsCancelled.store(cancelled);
}

TemporaryFile::~TemporaryFile() {
  ::unlink(path_.c_str());
}

bool isFetchableUrl(const std::string& url) {
  const bool httpScheme =
      core::startsWithAsciiText(url, "http://") || core::startsWithAsciiText(url, "https://");
  return httpScheme &&
         std::none_of(url.begin(), url.end(), [](char c) { return uint8_t(c) <= ' ' || c == 0x7F; });
}

MovieError downloadUrl(const std::string& url, std::shared_ptr<const TemporaryFile>& file,
                       std::chrono::seconds deadline) {
  file.reset();
  if (!isFetchableUrl(url)) return kCouldNotResolveDataRef;
  Progress progress{std::chrono::steady_clock::now() + deadline};
  const AVIOInterruptCB interrupt{stopDownload, &progress};
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", kAllowedProtocols, 0);
  av_dict_set(&options, "rw_timeout", kNetworkTimeout, 0);
  requireVerifiedPeer(&options);
  AVIOContext* raw = nullptr;
  const int opened = avio_open2(&raw, url.c_str(), AVIO_FLAG_READ, &interrupt, &options);
  av_dict_free(&options);
  if (opened < 0) return kCouldNotResolveDataRef;
  std::unique_ptr<AVIOContext, AvioCloser> io(raw);

  std::error_code ignored;
  std::string name = (std::filesystem::temp_directory_path(ignored) / "qtml-url-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return kIoErr;
  auto made = std::make_shared<const TemporaryFile>(name);
  std::vector<uint8_t> buffer(256 * 1024);
  uint64_t total = 0;
  int got = 0;
  MovieError error = kNoErr;
  // Partial reads: what comes is counted as it comes, so a trickle is seen for what it is.
  while (error == kNoErr && (got = avio_read_partial(io.get(), buffer.data(), int(buffer.size()))) > 0) {
    progress.add(uint64_t(got));
    total += uint64_t(got);
    if (total > kMaxDownloadBytes)
      error = kCouldNotResolveDataRef;
    else if (!writeAll(fd, buffer.data(), size_t(got)))
      error = kIoErr;
  }
  if (error == kNoErr && got < 0 && got != AVERROR_EOF) error = kCouldNotResolveDataRef;
  if (::close(fd) != 0 && error == kNoErr) error = kIoErr;
  if (error == kNoErr) file = std::move(made);
  return error;
}

}  // namespace qt
