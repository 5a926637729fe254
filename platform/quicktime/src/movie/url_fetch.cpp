#include "quicktime/url_fetch.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/ascii.h"
#include "core/write_all.h"

namespace qt {
namespace {

// tcp and tls carry http and https; nothing else may be opened, redirects included.
constexpr char kAllowedProtocols[] = "http,https,tcp,tls";
// Connecting and every read give up after this long without a byte (microseconds): a backstop
// longer than the stall window, whose message says more.
constexpr char kNetworkTimeout[] = "60000000";
constexpr uint64_t kLeastBytesPerWindow = 1024;
constexpr size_t kReadBufferBytes = 256 * 1024;

// Where one fetch stands, for the network calls' interrupt check and the message of a fetch that
// was stopped.
class FetchWatch {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Stop { kNone, kCancelled, kPastDeadline, kStalled };

  explicit FetchWatch(const UrlFetchLimits& limits)
      : limits_(limits),
        giveUpAt_(limits.deadline.count() > 0 ? windowStart_ + limits.deadline : Clock::time_point::max()) {}

  void add(uint64_t bytes) {
    lastBytesAt_ = Clock::now();
    windowBytes_ += bytes;
    if (windowBytes_ < kLeastBytesPerWindow) return;
    windowStart_ = lastBytesAt_;
    windowBytes_ = 0;
  }
  Stop stop() const {
    if (limits_.cancelled()) return Stop::kCancelled;
    const auto now = Clock::now();
    if (now >= giveUpAt_) return Stop::kPastDeadline;
    return now - windowStart_ >= limits_.stallWindow ? Stop::kStalled : Stop::kNone;
  }
  std::string why(Stop stop) const {
    if (stop == Stop::kCancelled) return "the download was cancelled";
    if (stop == Stop::kPastDeadline)
      return "the download took longer than " + std::to_string(limits_.deadline.count()) + " s";
    const std::string window = std::to_string(limits_.stallWindow.count()) + " s";
    // A few bytes at the start of the window and then none is a silence as long as the window.
    const bool silent = windowBytes_ == 0 || Clock::now() - lastBytesAt_ >= limits_.stallWindow * 9 / 10;
    return silent ? "the server sent nothing for " + window
                  : "the server sent only " + std::to_string(windowBytes_) + " bytes in " + window;
  }

 private:
  const UrlFetchLimits& limits_;
  Clock::time_point windowStart_ = Clock::now();
  Clock::time_point lastBytesAt_ = windowStart_;
  Clock::time_point giveUpAt_;
  uint64_t windowBytes_ = 0;
};

int interruptFetch(void* watch) {
  return static_cast<const FetchWatch*>(watch)->stop() != FetchWatch::Stop::kNone;
}

// FFmpeg trusts any certificate unless told to check it: check against the system's authorities,
// or the file $SSL_CERT_FILE names, as other programs here do.
void requireVerifiedPeer(AVDictionary** options) {
  av_dict_set(options, "tls_verify", "1", 0);
  if (const char* authorities = std::getenv("SSL_CERT_FILE"); authorities && *authorities)
    av_dict_set(options, "ca_file", authorities, 0);
}

std::string errorText(int error) {
  struct Reply {
    int error;
    const char* text;
  };
  static constexpr Reply kReplies[] = {
      {AVERROR_HTTP_BAD_REQUEST, "Bad request"}, {AVERROR_HTTP_UNAUTHORIZED, "Unauthorized"},
      {AVERROR_HTTP_FORBIDDEN, "Forbidden"},     {AVERROR_HTTP_NOT_FOUND, "File not found"},
      {AVERROR_HTTP_OTHER_4XX, "Client error"},  {AVERROR_HTTP_SERVER_ERROR, "Server error"},
  };
  for (const Reply& reply : kReplies)
    if (reply.error == error) return std::string("the server replied: ") + reply.text;
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

struct AvioCloser {
  void operator()(AVIOContext* io) const { avio_closep(&io); }
};

std::unique_ptr<AVIOContext, AvioCloser> open(const std::string& url, const AVIOInterruptCB& interrupt,
                                              int& error) {
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", kAllowedProtocols, 0);
  av_dict_set(&options, "rw_timeout", kNetworkTimeout, 0);
  requireVerifiedPeer(&options);
  AVIOContext* io = nullptr;
  error = avio_open2(&io, url.c_str(), AVIO_FLAG_READ, &interrupt, &options);
  av_dict_free(&options);
  return std::unique_ptr<AVIOContext, AvioCloser>(error < 0 ? nullptr : io);
}

}  // namespace

bool isFetchableUrl(const std::string& url) {
  const bool httpScheme =
      core::startsWithAsciiText(url, "http://") || core::startsWithAsciiText(url, "https://");
  return httpScheme &&
         std::none_of(url.begin(), url.end(), [](char c) { return uint8_t(c) <= ' ' || c == 0x7F; });
}

UrlFetched fetchUrlToFile(const std::string& url, int fd, const UrlFetchLimits& limits) {
  UrlFetched fetched;
  const auto end = [&](UrlFetched::Ending ending, std::string why) {
    fetched.ending = ending;
    fetched.problem = std::move(why);
    return fetched;
  };
  const auto fail = [&](std::string why) { return end(UrlFetched::Ending::kFailed, std::move(why)); };
  const auto stop = [&](std::string why) { return end(UrlFetched::Ending::kStopped, std::move(why)); };
  if (!isFetchableUrl(url)) return fail("only http:// and https:// addresses without spaces are fetched");
  FetchWatch watch(limits);
  // A network call the watch ended early ends the fetch with the watch's reason.
  const auto failure = [&](int error, const std::string& context) {
    const FetchWatch::Stop why = watch.stop();
    return why != FetchWatch::Stop::kNone ? stop(watch.why(why)) : fail(context + errorText(error));
  };
  const AVIOInterruptCB interrupt{interruptFetch, &watch};
  int error = 0;
  const auto io = open(url, interrupt, error);
  if (!io) return failure(error, {});
  const int64_t size = avio_size(io.get());
  fetched.announced = size >= 0 ? size : -1;
  if (fetched.announced > int64_t(kMaxDownloadBytes)) return stop("the server announces more than 2 GB");

  // Partial reads: what comes is counted as it comes, so a trickle is seen for what it is.
  std::vector<uint8_t> buffer(kReadBufferBytes);
  int got = 0;
  while ((got = avio_read_partial(io.get(), buffer.data(), int(buffer.size()))) > 0) {
    watch.add(uint64_t(got));
    if (fetched.received + uint64_t(got) > kMaxDownloadBytes) return stop("the movie is larger than 2 GB");
    if (!core::writeAll(fd, buffer.data(), size_t(got)))
      return end(UrlFetched::Ending::kNotWritten, "the temporary folder is full");
    fetched.received += uint64_t(got);
  }
  if (got < 0 && got != AVERROR_EOF) return failure(got, "the transfer broke off: ");
  if (fetched.announced >= 0 && fetched.received < uint64_t(fetched.announced))
    return fail("the server sent " + std::to_string(fetched.received) + " of the " +
                std::to_string(fetched.announced) + " bytes it announced");
  return end(UrlFetched::Ending::kComplete, {});
}

}  // namespace qt
