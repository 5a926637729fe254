/*
 * Maps string ids to fixed English texts through one function-local static map built on first use.
 * The ids fall in two ranges: the plug-in's own texts from 57000, and the socket error codes from
 * 10000 to 11004. Each socket error text carries its code in brackets, except 10000, whose text
 * shows [0]. FindStr reports an absent id as nothing, and LoadStr turns that into an empty string.
 */
#include "string_table.h"

#include <map>

namespace smtp {

namespace {

const std::map<int, std::string>& table() {
  // Built once, and C++ makes the first initialization of a local static thread-safe. Ids between
  // listed ones, such as 57006, 57007 and 57009, have no entry. The text under 57010 keeps its %s,
  // which the caller must fill in.
  static const std::map<int, std::string> texts = {
      {57000, "Operation timed out"},
      {57001, "Operation has been canceled"},
      {57002, "Server property is required"},
      {57003, "Invalid Winsock version"},
      {57004, "Error resolving remote host"},
      {57005, "Service name is required"},
      {57008, "You have to connect to the server first"},
      {57010, "Function %s not found"},
      {57011, "Winsock is not loaded"},
      {57012, "Winsock not found"},
      {57100, "The address of sender is required"},
      {57101, "At least one Recipient, CC or BCC must be entered"},
      {57102, "MailMessage property must be assigned"},
      {57106, "This is a multipart message in MIME format"},
      {57107, "Unable to retrieve headers"},
      {57108, "Missing required field: Content-Type"},
      {57109, "Cannot find closing boundary"},
      {57110, "Cannot find boundary"},
      {57111, "Error decoding the attachment"},
      {57115, "Newsgroup header is required"},
      {57116, "Subject header is required"},
      {10000, "[0] No Error"},
      {10004, "[10004] Interrupted system call"},
      {10009, "[10009] Bad file number"},
      {10013, "[10013] Permission denied."},
      {10014, "[10014] Bad address"},
      {10022, "[10022] Invalid argument"},
      {10024, "[10024] Too many open files"},
      {10035, "[10035] Resource temporarily not available"},
      {10036, "[10036] Operation now in progress"},
      {10037, "[10037] Operation already in progress"},
      {10038, "[10038] Socket operation on non-socket"},
      {10039, "[10039] Destination address required"},
      {10040, "[10040] Message too long"},
      {10041, "[10041] Protocol wrong type for socket"},
      {10042, "[10042] Bad protocol option"},
      {10043, "[10043] Protocol not supported"},
      {10044, "[10044] Socket type not supported"},
      {10045, "[10045] Operation not supported on socket"},
      {10046, "[10046] Protocol family not supported"},
      {10047, "[10047] Address family not supported by protocol family"},
      {10048, "[10048] Address already in use"},
      {10049, "[10049] Cannot assign requested address"},
      {10050, "[10050] Network is down"},
      {10051, "[10051] Network is unreachable"},
      {10052, "[10052] Network dropped connection on reset"},
      {10053, "[10053] Software caused connection abort"},
      {10054, "[10054] Connection reset by peer"},
      {10055, "[10055] No buffer space available"},
      {10056, "[10056] Socket is already connected"},
      {10057, "[10057] Socket is not connected"},
      {10058, "[10058] Cannot send after socket shutdown"},
      {10059, "[10059] Too many references"},
      {10060, "[10060] Connection timed out"},
      {10061, "[10061] Connection refused"},
      {10062, "[10062] Too many levels of symbolic links"},
      {10063, "[10063] File name too long"},
      {10064, "[10064] Host is down"},
      {10065, "[10065] No route to host"},
      {10066, "[10066] Directory not empty"},
      {10067, "[10067] Too many processes"},
      {10068, "[10068] Too many users"},
      {10069, "[10069] Disc quota exceeded"},
      {10070, "[10070] Stale NFS file handle"},
      {10071, "[10071] Too many levels of remote in path"},
      {10091, "[10091] Network subsystem is unavailable"},
      {10092, "[10092] WINSOCK DLL Version out of range"},
      {10093, "[10093] Successful WSAStartup() not yet performed"},
      {10094, "[10094] Graceful shutdown in progress"},
      {11001, "[11001] Host not found"},
      {11002, "[11002] Non-Authoritative Host not found"},
      {11003, "[11003] Non-Recoverable errors: FORMERR, REFUSED, NOTIMP"},
      {11004, "[11004] Valid name, no data record of requested type"},
  };
  // A reference to the single map is returned, so every lookup shares it and the table is never
  // rebuilt or copied.
  return texts;
}

}  // namespace

// A plain map lookup: FindStr(10061) gives "[10061] Connection refused", and FindStr(57006) gives
// nothing.
std::optional<std::string> FindStr(int id) {
  auto it = table().find(id);
  if (it == table().end()) return std::nullopt;
  // The text is returned by value, so the caller's string is independent of the table.
  return it->second;
}

// Every entry's text is non-empty, so an empty result here means only that the id has no entry.
std::string LoadStr(int id) {
  return FindStr(id).value_or(std::string());
}

}  // namespace smtp
