// TvxMailBase: the base of the mail protocol clients. It puts opening and closing around the
// protocol's login and logout on top of the socket transport.
#pragma once

#include "ky_socket.h"

namespace smtp {

class TvxMailBase : public TkySocket {
 public:
  TvxMailBase() { setTimeOut(60); }

  // Connects and logs in, unless already connected.
  void Open() {
    if (Connected()) return;
    Connect();
    ProtocolLogin();
  }
  // Logs out and disconnects, when connected.
  void Close() {
    if (!Connected()) return;
    ProtocolLogout();
    Disconnect();
  }

 protected:
  virtual void ProtocolLogin() = 0;
  virtual void ProtocolLogout() = 0;
};

}  // namespace smtp
