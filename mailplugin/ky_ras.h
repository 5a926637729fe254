// TkyRas: makes sure a dial-up connection exists before a socket connects. It uses the "rasapi32"
// library loaded from the plug-in's folder when the component is created; with the library or its
// functions missing it does nothing. Progress arrives as "RASDIALEVENT" notices at a hidden window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <msgwin/msgwin.h>
#include <ras/rasapi_api.h>

#include "time_counter.h"

namespace smtp {

using TRASNotifyEvent = std::function<void(void* sender, const std::string& status)>;

class TkyRas {
 public:
  static constexpr const char* kDefaultLibrary = "librasapi32.so";

  explicit TkyRas(const std::string& libraryFile = kDefaultLibrary);
  ~TkyRas();
  TkyRas(const TkyRas&) = delete;
  TkyRas& operator=(const TkyRas&) = delete;

  const std::string& Service() const { return service_; }
  // Checks the name against the phonebook; a refusal is shown in an error message box.
  void SetService(const std::string& value);
  bool ForceService = true;
  bool MinimizeAtConnect = false;
  std::string Password;
  bool RemovePassword = true;
  int TimeOut() const { return counter_.TimeOut; }
  void SetTimeOut(int seconds) { counter_.TimeOut = seconds; }
  TRASNotifyEvent OnStatusChange;
  std::function<void(void* sender)> OnDisconnected;

  // Shows an error message box; tests and headless hosts replace it.
  std::function<void(const std::string& text)> ShowError;

  void Connect();
  void HangUp();
  void Cancel();
  bool Connected() const { return connected_; }
  const std::vector<std::string>& Entries() const { return entries_; }
  static std::string StatusText(ras::DWORD state);

  void setTickInterval(int milliseconds) { counter_.setTickInterval(milliseconds); }

 private:
  template <typename Proc>
  Proc proc(const char* name) const;
  void readEntries();
  bool findConnection();
  [[noreturn]] void raiseRasError(ras::DWORD code);
  msgwin::Lresult notice(msgwin::Wparam state, msgwin::Lparam error);

  void* library_ = nullptr;
  std::vector<std::string> entries_;
  std::string service_;
  ras::HRASCONN connection_ = 0;
  msgwin::Hwnd window_ = 0;
  TTimeCounter counter_;
  ras::DWORD lastError_ = 0;
  bool errorNoticed_ = false;
  ras::DWORD lateError_ = 0;  // an error noticed after the connection was made
  bool connected_ = false;
  bool cancelled_ = false;
  bool dialled_ = false;
};

}  // namespace smtp
