// The mail texts of the plug-in's string table (ids from 57100).
#pragma once

namespace smtp::texts {

inline constexpr const char* kSenderRequired = "The address of sender is required";  // 57100
inline constexpr const char* kRecipientRequired =
    "At least one Recipient, CC or BCC must be entered";                                      // 57101
inline constexpr const char* kMailMessageRequired = "MailMessage property must be assigned";  // 57102
inline constexpr const char* kPreamble = "This is a multipart message in MIME format";        // 57106
inline constexpr const char* kCannotRetrieveHeaders = "Unable to retrieve headers";           // 57107
inline constexpr const char* kMissingContentType = "Missing required field: Content-Type";    // 57108
inline constexpr const char* kNoClosingBoundary = "Cannot find closing boundary";             // 57109
inline constexpr const char* kNoBoundary = "Cannot find boundary";                            // 57110
inline constexpr const char* kAttachmentError = "Error decoding the attachment";              // 57111
inline constexpr const char* kNewsgroupRequired = "Newsgroup header is required";             // 57115
inline constexpr const char* kSubjectRequired = "Subject header is required";                 // 57116

// Codec and parser texts that are not in the string table.
inline constexpr const char* kInvalidCharacter = "Invalid Character";
inline constexpr const char* kParagraphTooLarge = "Paragraph is too large";
inline constexpr const char* kUnparsableAddress = "Unable to parse email address";

}  // namespace smtp::texts
