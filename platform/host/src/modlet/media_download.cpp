#include "media_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>

#include "quicktime/url_fetch.h"

namespace host {

namespace {
// Each cancel moves it on; a download in progress ends when it moved since its start.
std::atomic<unsigned> cancelGeneration{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "cancelAll is called from signal handlers");
}  // namespace

void MediaDownload::cancelAll() {
  cancelGeneration.fetch_add(1);
}

std::unique_ptr<MediaDownload> MediaDownload::fetch(const std::string& url) {
  const unsigned generation = cancelGeneration.load();
  std::unique_ptr<MediaDownload> download(new MediaDownload);
  std::error_code ignored;
  std::string name = (std::filesystem::temp_directory_path(ignored) / "modlet-download-XXXXXX").string();
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    download->failed_ = true;
    download->problem_ = "the temporary folder takes no file";
    return download;
  }
  download->cachePath_ = name;

  qt::UrlFetchLimits limits;
  limits.cancelled = [generation] { return cancelGeneration.load() != generation; };
  qt::UrlFetched fetched = qt::fetchUrlToFile(url, fd, limits);
  if (::close(fd) != 0 && fetched.complete()) {
    fetched.ending = qt::UrlFetched::Ending::kNotWritten;
    fetched.problem = "the temporary folder is full";
  }
  // A transfer that broke off keeps what came, and says why; one given up on or not kept whole
  // leaves no copy.
  download->failed_ = fetched.ending == qt::UrlFetched::Ending::kStopped ||
                      fetched.ending == qt::UrlFetched::Ending::kNotWritten;
  download->problem_ = fetched.problem;
  download->received_ = std::uint32_t(fetched.received);
  download->total_ = fetched.complete() && fetched.announced <= 0
                         ? download->received_
                         : std::uint32_t(std::clamp<int64_t>(fetched.announced, 0, UINT32_MAX));
  return download;
}

MediaDownload::~MediaDownload() {
  if (!cachePath_.empty()) std::remove(cachePath_.c_str());
}

}  // namespace host
