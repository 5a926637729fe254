// The exported dial-up functions, by their names in the original library.
#include <cstring>
#include <map>
#include <string>

#include "dialer.h"

// C names with default visibility, so dlsym finds each function by its plain name.
#define RAS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace ras;

// Copies at most capacity - 1 bytes and always ends with '\0', so a 5-byte field holds "mode" from
// "modem"; every caller passes a nonzero capacity.
void copyText(char* into, size_t capacity, const std::string& text) {
  size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(into, text.data(), n);
  into[n] = '\0';
}

// Built on first use; a code missing here, such as kErrorInvalidParameter, gets no text from
// RasGetErrorStringA.
const std::map<unsigned, std::string>& errorTexts() {
  static const std::map<unsigned, std::string> texts = {
      {kErrorNotEnoughMemory, "Not enough storage is available to process this command."},
      {kErrorBufferTooSmall, "The buffer is too small."},
      {kErrorCannotFindPhonebookEntry, "The phonebook entry for this connection could not be found."},
      {kErrorInvalidSize, "The size of a structure is wrong."},
      {kErrorNoConnection, "The connection was lost."},
      {kErrorLineBusy, "The phone line is busy."},
      {kErrorNoAnswer, "The remote computer did not answer."},
      {kErrorNoCarrier, "No carrier was detected."},
      {kErrorAuthenticationFailure, "Access was denied because the user name or password is not valid."},
      {kErrorProtocolNotConfigured, "The protocol is not configured."},
  };
  return texts;
}

}  // namespace

RAS_EXPORT DWORD RasEnumEntriesA(const char*, const char*, RASENTRYNAMEA* entries, DWORD* cb, DWORD* count) {
  if (!cb || !count) return kErrorInvalidParameter;
  // Only the first record's dwSize is checked; the others are filled in below.
  if (entries && entries->dwSize != sizeof(RASENTRYNAMEA)) return kErrorInvalidSize;
  auto list = detail::Dialer::instance().entries();
  *count = DWORD(list.size());
  DWORD needed = DWORD(list.size() * sizeof(RASENTRYNAMEA));
  // A null array or too small cb gets the bytes needed written to cb, with count already set;
  // three entries need 3 * sizeof(RASENTRYNAMEA).
  if (!entries || *cb < needed) {
    *cb = needed;
    return kErrorBufferTooSmall;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    entries[i].dwSize = sizeof(RASENTRYNAMEA);
    copyText(entries[i].szEntryName, sizeof entries[i].szEntryName, list[i].name);
  }
  *cb = needed;
  return kSuccess;
}

RAS_EXPORT DWORD RasEnumConnectionsA(RASCONNA* connections, DWORD* cb, DWORD* count) {
  if (!cb || !count) return kErrorInvalidParameter;
  if (connections && connections->dwSize != sizeof(RASCONNA)) return kErrorInvalidSize;
  auto list = detail::Dialer::instance().connections();
  *count = DWORD(list.size());
  DWORD needed = DWORD(list.size() * sizeof(RASCONNA));
  if (!connections || *cb < needed) {
    *cb = needed;
    return kErrorBufferTooSmall;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    // Zeroed first so padding and the unused tail of each text field hold no stale bytes.
    std::memset(&connections[i], 0, sizeof(RASCONNA));
    connections[i].dwSize = sizeof(RASCONNA);
    connections[i].hrasconn = list[i].handle;
    copyText(connections[i].szEntryName, sizeof connections[i].szEntryName, list[i].entry);
    copyText(connections[i].szDeviceType, sizeof connections[i].szDeviceType, "modem");
    copyText(connections[i].szDeviceName, sizeof connections[i].szDeviceName, "Scripted modem");
  }
  *cb = needed;
  return kSuccess;
}

RAS_EXPORT DWORD RasGetEntryDialParamsA(const char*, RASDIALPARAMSA* params, int* passwordStored) {
  if (!params || params->dwSize != sizeof(RASDIALPARAMSA)) return kErrorInvalidSize;
  PhonebookEntry entry;
  if (!detail::Dialer::instance().findEntry(params->szEntryName, entry))
    return kErrorCannotFindPhonebookEntry;
  copyText(params->szPassword, sizeof params->szPassword, entry.password);
  // An empty password, whether stored by the caller or read from the file, counts as none stored.
  if (passwordStored) *passwordStored = entry.password.empty() ? 0 : 1;
  return kSuccess;
}

RAS_EXPORT DWORD RasSetEntryDialParamsA(const char*, RASDIALPARAMSA* params, int removePassword) {
  if (!params || params->dwSize != sizeof(RASDIALPARAMSA)) return kErrorInvalidSize;
  PhonebookEntry entry;
  if (!detail::Dialer::instance().findEntry(params->szEntryName, entry))
    return kErrorCannotFindPhonebookEntry;
  // Removing stores an empty password, which entries() then applies over any password from the
  // file.
  detail::Dialer::instance().storePassword(entry.name, removePassword ? "" : std::string(params->szPassword));
  return kSuccess;
}

RAS_EXPORT DWORD RasDialA(void*, const char*, RASDIALPARAMSA* params, DWORD notifierType, HWND notifier,
                          HRASCONN* connection) {
  if (!params || !connection || params->dwSize != sizeof(RASDIALPARAMSA)) return kErrorInvalidParameter;
  // Only window notifiers are accepted, since progress arrives as posted messages.
  if (notifierType != kNotifierWindow || !notifier) return kErrorInvalidParameter;
  PhonebookEntry entry;
  if (!detail::Dialer::instance().findEntry(params->szEntryName, entry))
    return kErrorCannotFindPhonebookEntry;
  // Returns once the dial thread has started; progress and any scripted error arrive later as
  // notices, and *connection is written only on success.
  return detail::Dialer::instance().dial(entry, notifier, *connection);
}

RAS_EXPORT DWORD RasHangUpA(HRASCONN connection) {
  return detail::Dialer::instance().hangUp(connection);
}

RAS_EXPORT DWORD RasGetErrorStringA(unsigned code, char* buffer, DWORD size) {
  if (!buffer || size == 0) return kErrorInvalidParameter;
  auto it = errorTexts().find(code);
  // An unknown code fails and leaves the buffer untouched.
  if (it == errorTexts().end()) return kErrorInvalidParameter;
  copyText(buffer, size, it->second);
  return kSuccess;
}

RAS_EXPORT DWORD RasGetProjectionInfoA(HRASCONN connection, DWORD projection, void* info, DWORD* cb) {
  if (!info || !cb) return kErrorInvalidParameter;
  if (projection != kRaspPppIp) return kErrorProtocolNotConfigured;
  auto* ip = static_cast<RASPPPIPA*>(info);
  // cb must be at least the record's size and dwSize exactly that size.
  if (*cb < sizeof(RASPPPIPA) || ip->dwSize != sizeof(RASPPPIPA)) return kErrorInvalidSize;
  detail::Connection c;
  if (!detail::Dialer::instance().findConnection(connection, c)) return kErrorInvalidHandle;
  // An entry without Ip has no IP projection; a connection still dialling is found too, since
  // findConnection does not check connected.
  if (c.ip.empty()) return kErrorProtocolNotConfigured;
  ip->dwError = 0;
  copyText(ip->szIpAddress, sizeof ip->szIpAddress, c.ip);
  return kSuccess;
}
