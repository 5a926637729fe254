// The plug-in's string table: transport texts (57000-57012), mail texts (from 57100) and the
// Winsock error texts under the Winsock error codes.
#pragma once

#include <optional>
#include <string>

namespace smtp {

namespace strings {

inline constexpr int kTimedOut = 57000;
inline constexpr int kCanceled = 57001;
inline constexpr int kServerRequired = 57002;
inline constexpr int kInvalidWinsockVersion = 57003;
inline constexpr int kErrorResolvingHost = 57004;
inline constexpr int kServiceNameRequired = 57005;
inline constexpr int kNotConnected = 57008;
inline constexpr int kFunctionNotFound = 57010;
inline constexpr int kWinsockNotLoaded = 57011;
inline constexpr int kWinsockNotFound = 57012;
inline constexpr int kMailMessageRequired = 57102;

}  // namespace strings

// The text under `id`, or nothing when the table has none.
std::optional<std::string> FindStr(int id);
// The text under `id`, or "" when the table has none.
std::string LoadStr(int id);

}  // namespace smtp
