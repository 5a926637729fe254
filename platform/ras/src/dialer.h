// The library's process state: the phonebook, stored passwords, the active connections and the
// dial threads that play an entry's scripted progress to the caller's window.
#pragma once

#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ras/phonebook.h"
#include "ras/rasapi_api.h"

namespace ras::detail {

struct Connection {
  HRASCONN handle = 0;
  std::string entry;
  std::string ip;
  bool connected = false;
  bool hungUp = false;
};

class Dialer {
 public:
  static Dialer& instance();
  ~Dialer();

  std::vector<PhonebookEntry> entries();  // the phonebook as it is now, with stored passwords
  bool findEntry(const std::string& name, PhonebookEntry& out);
  void storePassword(const std::string& entry, const std::string& password);
  std::vector<Connection> connections();  // the connected ones
  bool findConnection(HRASCONN handle, Connection& out);

  DWORD dial(const PhonebookEntry& entry, HWND notifier, HRASCONN& handle);
  DWORD hangUp(HRASCONN handle);

 private:
  Dialer();
  void play(HRASCONN handle, PhonebookEntry entry, HWND notifier);

  std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> passwords_;  // stored by the caller
  std::vector<Connection> connections_;
  std::list<std::thread> threads_;
  HRASCONN lastHandle_ = 0x100;
  bool started_ = false;
};

}  // namespace ras::detail
