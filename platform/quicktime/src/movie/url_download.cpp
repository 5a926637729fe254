/*
 * Downloads a URL into a new temporary file and hands the file back only when the whole body has
 * arrived. The file is deleted when its last shared owner lets go. A process-wide atomic flag,
 * polled by the fetch, lets any thread or a signal handler stop downloads in flight.
 */
#include "url_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "quicktime/data_reference.h"
#include "quicktime/url_fetch.h"

namespace qt {
namespace {

std::atomic<bool> downloadsCancelled{false};
// Only lock-free atomics may be touched from a signal handler.
static_assert(std::atomic<bool>::is_always_lock_free, "downloads are cancelled from signal handlers");

}  // namespace

void setUrlDownloadsCancelled(bool cancelled) {
  downloadsCancelled.store(cancelled);
}

TemporaryFile::~TemporaryFile() {
  ::unlink(path_.c_str());
}

MovieError downloadUrl(const std::string& url, std::shared_ptr<const TemporaryFile>& file,
                       std::chrono::seconds deadline) {
  // Cleared first so that every failure leaves the caller with no file.
  file.reset();
  if (!isFetchableUrl(url)) return kCouldNotResolveDataRef;
  std::error_code ignored;
  std::string name = (std::filesystem::temp_directory_path(ignored) / "qtml-url-XXXXXX").string();
  // mkostemp fills in the Xs of `name` in place and creates the file exclusively. O_CLOEXEC keeps
  // the descriptor out of child processes.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return kIoErr;
  // Owning the path before the fetch means any early return unlinks the partial file when `made`
  // is destroyed.
  auto made = std::make_shared<const TemporaryFile>(name);
  UrlFetchLimits limits;
  limits.deadline = deadline;
  limits.cancelled = [] { return downloadsCancelled.load(); };
  const UrlFetched fetched = fetchUrlToFile(url, fd, limits);
  const bool closed = ::close(fd) == 0;
  // A failed close counts only for a download that otherwise completed; an incomplete one fails
  // either way.
  if (fetched.ending == UrlFetched::Ending::kNotWritten || (fetched.complete() && !closed)) return kIoErr;
  if (!fetched.complete()) return kCouldNotResolveDataRef;
  file = std::move(made);
  return kNoErr;
}

}  // namespace qt
