/*
 * Dials, or reuses, a dial-up connection through a RAS library loaded at run time from the
 * plug-in's own folder, looking up each function by name; a missing library or function makes most
 * steps return without effect. The constructor creates a message window whose procedure passes
 * dial events to notice, which sets the connected, error and late-error state that Connect waits
 * on in short slices together with the timeout counter and Cancel's flag. SetService needs the
 * entry list read first and is refused once connected.
 */
#include "ky_ras.h"

#include <cstring>
#include <filesystem>

#include <dlfcn.h>
#include <QMessageBox>

#include "core/library_loader.h"
#include "ky_exceptions.h"
#include "string_table.h"

namespace smtp {
namespace {

// Fixed read sizes: entries or connections beyond these counts are not seen.
constexpr int kMaxEntriesRead = 25;
constexpr int kMaxConnectionsRead = 10;
// Milliseconds per wait, so the flags set by notice are checked between slices.
constexpr int kWaitSliceMs = 20;

// Truncates and always ends with a zero; capacity must be at least 1. With capacity 4, "abcdef"
// becomes "abc".
void copyText(char* into, size_t capacity, const std::string& text) {
  size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(into, text.data(), n);
  into[n] = '\0';
}

// Found as this library loads, before its host can change folder.
const std::filesystem::path kOwnFolder = core::folderOfCode(core::codeAddress(&copyText));

}  // namespace

TkyRas::TkyRas(const std::string& libraryFile) {
  window_ =
      msgwin::createWindow([this](msgwin::Hwnd hwnd, std::uint32_t msg, msgwin::Wparam w, msgwin::Lparam l) {
        if (msg == ras::kRasDialEventMessage) return notice(w, l);
        return msgwin::defWindowProc(hwnd, msg, w, l);
      });
  counter_.TimeOut = 120;
  ShowError = [](const std::string& text) {
    QMessageBox::critical(nullptr, QString(), QString::fromStdString(text), QMessageBox::Ok);
  };
  // A library that fails to load leaves library_ null, and every proc lookup then yields null.
  library_ = core::loadLibraryBeside(kOwnFolder, libraryFile);
  readEntries();
}

TkyRas::~TkyRas() {
  core::freeLibrary(library_);
  msgwin::destroyWindow(window_);
}

template <typename Proc>
Proc TkyRas::proc(const char* name) const {
  return library_ ? reinterpret_cast<Proc>(dlsym(library_, name)) : nullptr;
}

void TkyRas::readEntries() {
  entries_.clear();
  auto enumEntries = proc<ras::RasEnumEntriesProc>("RasEnumEntriesA");
  if (!enumEntries) return;
  std::vector<ras::RASENTRYNAMEA> names(kMaxEntriesRead);
  // Only the first element gets its size, since the API reads the structure size from the first
  // one.
  names[0].dwSize = sizeof(ras::RASENTRYNAMEA);
  ras::DWORD cb = ras::DWORD(names.size() * sizeof(ras::RASENTRYNAMEA)), count = 0;
  // On failure entries_ stays empty, which makes SetService report RAS as missing and HangUp do
  // nothing.
  lastError_ = enumEntries(nullptr, nullptr, names.data(), &cb, &count);
  if (lastError_ != 0) return;
  for (ras::DWORD i = 0; i < count && i < names.size(); ++i) entries_.push_back(names[i].szEntryName);
}

void TkyRas::SetService(const std::string& value) {
  if (value.empty()) {
    service_.clear();
    return;
  }
  if (entries_.empty()) {
    ShowError("TkyRas component was unable to detect\rRAS on your system.");
    return;
  }
  if (connected_) {
    ShowError("This property can be set only before\restablishing the connection");
    return;
  }
  // Re-read so an entry added since construction is found.
  readEntries();
  for (auto& e : entries_) {
    if (e == value) {
      service_ = value;
      return;
    }
  }
  ShowError("Invalid service name");
  service_.clear();
}

// Always throws; without RasGetErrorStringA the message is empty.
void TkyRas::raiseRasError(ras::DWORD code) {
  std::string text;
  if (auto errorString = proc<ras::RasGetErrorStringProc>("RasGetErrorStringA")) {
    char buffer[256] = {};
    if (errorString(code, buffer, sizeof buffer) == 0) {
      text = buffer;
    } else {
      text = "RAS error no " + std::to_string(code);
    }
  }
  throw ERASError(text, code);
}

bool TkyRas::findConnection() {
  auto enumConnections = proc<ras::RasEnumConnectionsProc>("RasEnumConnectionsA");
  if (!enumConnections) return false;
  std::vector<ras::RASCONNA> list(kMaxConnectionsRead);
  list[0].dwSize = sizeof(ras::RASCONNA);
  ras::DWORD cb = ras::DWORD(list.size() * sizeof(ras::RASCONNA)), count = 0;
  if (ras::DWORD rc = enumConnections(list.data(), &cb, &count); rc != 0) raiseRasError(rc);
  list.resize(std::min<size_t>(count, list.size()));
  for (auto& c : list) {
    // A connection already held in connection_ is passed over.
    if (service_ == c.szEntryName && c.hrasconn != connection_) {
      connection_ = c.hrasconn;
      return true;
    }
  }
  // Unless the service is forced, any connection that has an IP address is taken.
  if (ForceService) return false;
  auto projection = proc<ras::RasGetProjectionInfoProc>("RasGetProjectionInfoA");
  if (!projection) return false;
  for (auto& c : list) {
    ras::RASPPPIPA ip{};
    ip.dwSize = sizeof ip;
    ras::DWORD size = sizeof ip;
    if (ras::DWORD rc = projection(c.hrasconn, ras::kRaspPppIp, &ip, &size); rc != 0) raiseRasError(rc);
    if (ip.szIpAddress[0] != '\0') {
      connection_ = c.hrasconn;
      return true;
    }
  }
  return false;
}

void TkyRas::Connect() {
  if (lateError_ != 0) {
    ras::DWORD code = lateError_;
    lateError_ = 0;
    raiseRasError(code);
  }
  // With no service named, or a connection found, nothing is dialled, and dialled_ stays false so
  // HangUp will not end a connection this object did not make.
  if (findConnection() || service_.empty()) {
    connected_ = true;
    dialled_ = false;
    return;
  }
  auto getParams = proc<ras::RasGetEntryDialParamsProc>("RasGetEntryDialParamsA");
  auto setParams = proc<ras::RasSetEntryDialParamsProc>("RasSetEntryDialParamsA");
  auto dial = proc<ras::RasDialProc>("RasDialA");
  if (!getParams || !setParams || !dial) return;

  // Reset before dialling because notice may set these during the wait below.
  dialled_ = true;
  connection_ = 0;
  connected_ = false;
  cancelled_ = false;
  errorNoticed_ = false;
  counter_.Expired = false;

  ras::RASDIALPARAMSA params{};
  params.dwSize = sizeof params;
  copyText(params.szEntryName, sizeof params.szEntryName, service_);
  int passwordStored = 0;
  if (ras::DWORD rc = getParams(nullptr, &params, &passwordStored); rc != 0) raiseRasError(rc);
  // Only when no password is stored is Password written; RemovePassword is passed as the flag to
  // the set call.
  if (!passwordStored) {
    copyText(params.szPassword, sizeof params.szPassword, Password);
    if (ras::DWORD rc = setParams(nullptr, &params, RemovePassword ? 1 : 0); rc != 0) raiseRasError(rc);
  }
  if (ras::DWORD rc = dial(nullptr, nullptr, &params, ras::kNotifierWindow, window_, &connection_); rc != 0) {
    HangUp();
    raiseRasError(rc);
  }

  counter_.Start();
  while (!connected_ && !errorNoticed_ && !cancelled_ && !counter_.Expired) msgwin::waitMessage(kWaitSliceMs);
  counter_.Stop();
  // Checked in this order: a dial error wins over a cancel, and a cancel over the timeout.
  if (errorNoticed_) {
    HangUp();
    raiseRasError(lastError_);
  }
  if (cancelled_) throw ECanceledError(LoadStr(strings::kCanceled));
  if (counter_.Expired) throw ETimedOutError(LoadStr(strings::kTimedOut));
}

void TkyRas::HangUp() {
  auto hangUp = proc<ras::RasHangUpProc>("RasHangUpA");
  if (!hangUp) return;
  // Line state is cleared even when nothing was hung up, but only if RasHangUpA was found.
  if (!entries_.empty() && dialled_) {
    hangUp(connection_);
    if (OnDisconnected) OnDisconnected(this);
  }
  connected_ = false;
  connection_ = 0;
}

void TkyRas::Cancel() {
  HangUp();
  // Set after HangUp so Connect's wait loop ends on its next slice.
  cancelled_ = true;
}

std::string TkyRas::StatusText(ras::DWORD state) {
  // States not listed give an empty text.
  switch (state) {
    case ras::kRascsOpenPort:
      return "Initializing...";
    case ras::kRascsConnectDevice:
    case ras::kRascsDeviceConnected:
    case ras::kRascsAllDevicesConnected:
      return "Dialing...";
    case ras::kRascsAuthenticate:
    case ras::kRascsStartAuthentication:
      return "Verifying user name and password";
    case ras::kRascsAuthenticated:
      return "User name and password verified";
    case ras::kRascsLogonNetwork:
      return "Logging on to Network";
    case ras::kRascsConnected:
      return "Successfully connected";
    default:
      return "";
  }
}

// An error after the connection was made must not leave the window procedure: it is kept and
// raised by the next Connect.
msgwin::Lresult TkyRas::notice(msgwin::Wparam state, msgwin::Lparam error) {
  if (OnStatusChange) OnStatusChange(this, StatusText(ras::DWORD(state)));
  bool wasConnected = connected_;
  // connected_ only ever turns from false to true here.
  if (!connected_) connected_ = state == ras::kRascsConnected;
  if (error != 0) {
    lastError_ = ras::DWORD(error);
    // An error before connecting ends Connect's wait; one after it is kept for the next Connect.
    if (wasConnected) {
      lateError_ = lastError_;
    } else {
      errorNoticed_ = true;
    }
  }
  return 0;
}

}  // namespace smtp
