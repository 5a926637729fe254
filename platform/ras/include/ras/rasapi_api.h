// The dial-up surface of our "rasapi32" library: records, constants and function shapes that a
// caller binds by name with dlsym. No modem exists here: the library dials from a scripted
// phonebook (see phonebook.h) and reports the scripted progress as window messages.
#pragma once

#include <cstdint>

namespace ras {

using HRASCONN = std::uintptr_t;  // word-sized; 0 is "no connection"
using HWND = std::uintptr_t;      // msgwin's handle type
using DWORD = std::uint32_t;

inline constexpr int kMaxEntryName = 256;
inline constexpr int kMaxDeviceType = 16;
inline constexpr int kMaxDeviceName = 128;
inline constexpr int kMaxPhoneNumber = 128;
inline constexpr int kMaxCallbackNumber = 128;
inline constexpr int kUnLen = 256;
inline constexpr int kPwLen = 256;
inline constexpr int kDnLen = 15;
inline constexpr int kMaxIpAddress = 15;

// Connection states reported in a notice's wParam.
inline constexpr DWORD kRascsOpenPort = 0;
inline constexpr DWORD kRascsPortOpened = 1;
inline constexpr DWORD kRascsConnectDevice = 2;
inline constexpr DWORD kRascsDeviceConnected = 3;
inline constexpr DWORD kRascsAllDevicesConnected = 4;
inline constexpr DWORD kRascsAuthenticate = 5;
inline constexpr DWORD kRascsAuthenticated = 14;
inline constexpr DWORD kRascsProjected = 18;
inline constexpr DWORD kRascsStartAuthentication = 19;
inline constexpr DWORD kRascsLogonNetwork = 21;
inline constexpr DWORD kRascsConnected = 0x2000;
inline constexpr DWORD kRascsDisconnected = 0x2001;

// RasDial's notifier kind: a window that receives kRasDialEventMessage.
inline constexpr DWORD kNotifierWindow = 0xFFFFFFFF;
// Our message windows have no registered messages; the "RASDIALEVENT" notice has this number.
inline constexpr std::uint32_t kRasDialEventMessage = 0xCCCD;
inline constexpr const char* kRasDialEventName = "RASDIALEVENT";

inline constexpr DWORD kRaspPppIp = 0x8021;

// Result codes.
inline constexpr DWORD kSuccess = 0;
inline constexpr DWORD kErrorInvalidParameter = 87;
inline constexpr DWORD kErrorBufferTooSmall = 603;
inline constexpr DWORD kErrorCannotFindPhonebookEntry = 623;
inline constexpr DWORD kErrorInvalidHandle = 6;
inline constexpr DWORD kErrorNotEnoughMemory = 8;
inline constexpr DWORD kErrorInvalidSize = 632;
inline constexpr DWORD kErrorNoConnection = 668;
inline constexpr DWORD kErrorLineBusy = 676;
inline constexpr DWORD kErrorNoAnswer = 678;
inline constexpr DWORD kErrorNoCarrier = 679;
inline constexpr DWORD kErrorAuthenticationFailure = 691;
inline constexpr DWORD kErrorProtocolNotConfigured = 731;

struct RASENTRYNAMEA {
  DWORD dwSize;
  char szEntryName[kMaxEntryName + 1];
};

struct RASCONNA {
  DWORD dwSize;
  HRASCONN hrasconn;
  char szEntryName[kMaxEntryName + 1];
  char szDeviceType[kMaxDeviceType + 1];
  char szDeviceName[kMaxDeviceName + 1];
};

struct RASDIALPARAMSA {
  DWORD dwSize;
  char szEntryName[kMaxEntryName + 1];
  char szPhoneNumber[kMaxPhoneNumber + 1];
  char szCallbackNumber[kMaxCallbackNumber + 1];
  char szUserName[kUnLen + 1];
  char szPassword[kPwLen + 1];
  char szDomain[kDnLen + 1];
};

struct RASPPPIPA {
  DWORD dwSize;
  DWORD dwError;
  char szIpAddress[kMaxIpAddress + 1];
};

using RasEnumEntriesProc = DWORD (*)(const char* reserved, const char* phonebook, RASENTRYNAMEA* entries,
                                     DWORD* cb, DWORD* count);
using RasEnumConnectionsProc = DWORD (*)(RASCONNA* connections, DWORD* cb, DWORD* count);
using RasGetEntryDialParamsProc = DWORD (*)(const char* phonebook, RASDIALPARAMSA* params,
                                            int* passwordStored);
using RasSetEntryDialParamsProc = DWORD (*)(const char* phonebook, RASDIALPARAMSA* params,
                                            int removePassword);
using RasDialProc = DWORD (*)(void* extensions, const char* phonebook, RASDIALPARAMSA* params,
                              DWORD notifierType, HWND notifier, HRASCONN* connection);
using RasHangUpProc = DWORD (*)(HRASCONN connection);
using RasGetErrorStringProc = DWORD (*)(unsigned code, char* buffer, DWORD size);
using RasGetProjectionInfoProc = DWORD (*)(HRASCONN connection, DWORD projection, void* info, DWORD* cb);

}  // namespace ras
