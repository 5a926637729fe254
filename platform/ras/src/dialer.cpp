/*
 * Holds the library's shared state (connections, caller-stored passwords and dial threads) under
 * one mutex. dial starts a thread running play and records an unconnected connection. play posts
 * one notice per scripted state and sets connected only at kRascsConnected without error. hangUp
 * and the destructor only set hungUp, which play checks before each notice. Handles only grow from
 * 0x100.
 */
#include "dialer.h"

#include <chrono>
#include <system_error>

#include <msgwin/msgwin.h>

namespace ras::detail {

Dialer& Dialer::instance() {
  static Dialer dialer;
  return dialer;
}

Dialer::Dialer() {
  // Entries marked active are connections made before this process started.
  for (auto& e : loadPhonebook()) {
    // Each takes the next handle, 0x101 for the first, and is connected at once with no thread
    // behind it.
    if (e.active) connections_.push_back({++lastHandle_, e.name, e.ip, true, false});
  }
}

// Runs when the library is unloaded: dial threads must end before its code goes.
Dialer::~Dialer() {
  {
    std::lock_guard lock(mutex_);
    // Each running play returns at its next check instead of posting again, so the joins below can
    // finish.
    for (auto& c : connections_) c.hungUp = true;
  }
  for (auto& t : threads_) t.join();
}

std::vector<PhonebookEntry> Dialer::entries() {
  auto list = loadPhonebook();
  std::lock_guard lock(mutex_);
  // Passwords stored by the caller override those from the file, matched by exact name; the file
  // is reread on every call.
  for (auto& e : list) {
    for (auto& [name, password] : passwords_) {
      if (name == e.name) e.password = password;
    }
  }
  return list;
}

bool Dialer::findEntry(const std::string& name, PhonebookEntry& out) {
  for (auto& e : entries()) {
    if (e.name == name) {
      out = e;
      return true;
    }
  }
  return false;
}

void Dialer::storePassword(const std::string& entry, const std::string& password) {
  std::lock_guard lock(mutex_);
  for (auto& [name, stored] : passwords_) {
    if (name == entry) {
      stored = password;
      return;
    }
  }
  passwords_.emplace_back(entry, password);
}

std::vector<Connection> Dialer::connections() {
  std::lock_guard lock(mutex_);
  std::vector<Connection> list;
  for (auto& c : connections_) {
    if (c.connected && !c.hungUp) list.push_back(c);
  }
  return list;
}

bool Dialer::findConnection(HRASCONN handle, Connection& out) {
  std::lock_guard lock(mutex_);
  for (auto& c : connections_) {
    if (c.handle == handle && !c.hungUp) {
      out = c;
      return true;
    }
  }
  return false;
}

DWORD Dialer::dial(const PhonebookEntry& entry, HWND notifier, HRASCONN& handle) {
  std::lock_guard lock(mutex_);
  const HRASCONN next = lastHandle_ + 1;
  try {
    // The thread starts before the handle is taken, so a failed start leaves lastHandle_ and
    // connections_ unchanged; play cannot look for its connection before the push below, as it
    // needs mutex_, held here.
    threads_.emplace_back([this, next, entry, notifier] { play(next, entry, notifier); });
  } catch (const std::system_error&) {
    return kErrorNotEnoughMemory;  // no thread to dial on: no connection, and the caller is told
  }
  handle = lastHandle_ = next;
  connections_.push_back({handle, entry.name, entry.ip, false, false});
  return kSuccess;
}

DWORD Dialer::hangUp(HRASCONN handle) {
  std::lock_guard lock(mutex_);
  for (auto& c : connections_) {
    if (c.handle == handle && !c.hungUp) {
      c.hungUp = true;
      c.connected = false;
      return kSuccess;
    }
  }
  return kErrorInvalidHandle;
}

// A dial thread: one notice per scripted state, then the connection or the scripted error.
void Dialer::play(HRASCONN handle, PhonebookEntry entry, HWND notifier) {
  auto states = entry.states;
  // An entry with no States plays this four-step script, ending connected.
  if (states.empty()) states = {kRascsOpenPort, kRascsConnectDevice, kRascsAuthenticate, kRascsConnected};
  for (size_t i = 0; i < states.size(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(entry.stepMs));
    bool last = i + 1 == states.size();
    DWORD error = last ? entry.error : 0;
    {
      std::lock_guard lock(mutex_);
      Connection* c = nullptr;
      for (auto& each : connections_) c = each.handle == handle ? &each : c;
      // Without a match, or once hung up, the thread ends with no further notice.
      if (!c || c->hungUp) return;
      if (states[i] == kRascsConnected && error == 0) c->connected = true;
    }
    msgwin::postMessage(notifier, kRasDialEventMessage, states[i], msgwin::Lparam(error));
    if (error != 0) return;
  }
}

}  // namespace ras::detail
