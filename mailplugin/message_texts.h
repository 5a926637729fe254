// String-table ids of the message side's texts (the texts live in the plug-in's string table), and
// the codec and parser texts that are not in the table.
#pragma once

#include "string_table.h"

namespace smtp {

namespace strings {

inline constexpr int kSenderRequired = 57100;
inline constexpr int kRecipientRequired = 57101;
inline constexpr int kPreamble = 57106;
inline constexpr int kCannotRetrieveHeaders = 57107;
inline constexpr int kMissingContentType = 57108;
inline constexpr int kNoClosingBoundary = 57109;
inline constexpr int kNoBoundary = 57110;
inline constexpr int kAttachmentError = 57111;
inline constexpr int kNewsgroupRequired = 57115;
inline constexpr int kSubjectRequired = 57116;

}  // namespace strings

namespace texts {

inline constexpr const char* kInvalidCharacter = "Invalid Character";
inline constexpr const char* kUnparsableAddress = "Unable to parse email address";

}  // namespace texts

}  // namespace smtp
