// Ctrl+C or SIGTERM while a URL's movie downloads (the host's own download into its cache, or the
// movie layer's when the member streams) ends the download: the command then ends with a message
// and leaves no cache file behind. Afterwards the signals end the program as usual.
#pragma once

#include <signal.h>

#include "host/modlet_member_host.h"
#include "quicktime/data_reference.h"

namespace host {

class DownloadInterrupt {
 public:
  DownloadInterrupt() {
    struct sigaction action {};
    action.sa_handler = [](int) {
      signalled_ = 1;
      MemberSite::cancelDownloads();
      qt::setUrlDownloadsCancelled(true);
    };
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt_);
    sigaction(SIGTERM, &action, &previousTerm_);
  }
  ~DownloadInterrupt() {
    sigaction(SIGINT, &previousInt_, nullptr);
    sigaction(SIGTERM, &previousTerm_, nullptr);
    qt::setUrlDownloadsCancelled(false);
  }
  // Whether Ctrl+C or SIGTERM came while one was in place.
  static bool signalled() { return signalled_ != 0; }
  DownloadInterrupt(const DownloadInterrupt&) = delete;
  DownloadInterrupt& operator=(const DownloadInterrupt&) = delete;

 private:
  static inline volatile sig_atomic_t signalled_ = 0;
  struct sigaction previousInt_ {
  }, previousTerm_{};
};

}  // namespace host
