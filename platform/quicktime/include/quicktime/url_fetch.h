// Fetching the bytes an http:// or https:// URL names into an open file, through FFmpeg's http and
// https protocols only: a URL (or a server's redirect) never reaches a local file or another
// protocol. Memory stays at one read buffer whatever the server declares (a chunk or a length of
// any size): each read is written out before the next.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace qt {

// Sanity limit on what one URL may fill the temporary folder with.
inline constexpr uint64_t kMaxDownloadBytes = 2ull << 30;

// An http:// or https:// URL without spaces or control characters (which would reach the request).
bool isFetchableUrl(const std::string& url);

struct UrlFetchLimits {
  // A server that sends less than 1 KB for this long has stalled: a trickle of a byte every few
  // seconds would otherwise be waited on without end.
  std::chrono::seconds stallWindow{30};
  // How long the whole fetch may take, however steadily the server trickles; zero: no limit.
  std::chrono::seconds deadline{0};
  // Answers true once the fetch is to end at once (a host's Ctrl+C). Called from the fetching
  // thread only, often.
  std::function<bool()> cancelled = [] { return false; };
};

struct UrlFetched {
  enum class Ending {
    kComplete,
    kFailed,      // the URL, the server or the network failed: what came is all there is
    kStopped,     // given up on: too large, stalled, past the deadline or cancelled
    kNotWritten,  // the file took no more bytes
  };
  Ending ending = Ending::kFailed;
  // Why a fetch is not complete, as a user reads it ("the server sent nothing for 30 s").
  std::string problem;
  uint64_t received = 0;   // bytes written to the file
  int64_t announced = -1;  // the length the server declared; -1 when it declared none
  bool complete() const { return ending == Ending::kComplete; }
};

// Writes what `url` names to `fd` as it comes. Fails for a URL that is not fetchable, cannot be
// reached, answers with an HTTP error or breaks off; stops when the server declares or sends more
// than kMaxDownloadBytes, stalls, passes the deadline or the fetch is cancelled.
// Runs on the calling thread until the last byte is in; `fd` stays open.
UrlFetched fetchUrlToFile(const std::string& url, int fd, const UrlFetchLimits& limits);

}  // namespace qt
