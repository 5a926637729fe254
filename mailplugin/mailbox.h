// Addresses as users write them: "Name <address>", "address (Name)" or a bare address, checked to be
// exactly one mailbox before anything goes on the wire.
#pragma once

#include <optional>
#include <string_view>

#include "mail_address.h"

namespace smtp {

// Atoms of mail atom characters joined by single dots: a local part that needs no quotes.
bool IsDotString(std::string_view text);

// A mailbox as an SMTP envelope carries it: local-part "@" domain, at most 254 octets, the local part
// a dot-string or a quoted string, the domain host names or an address literal. Blanks, "<", ">",
// control characters and 8-bit bytes never pass, so nothing the text holds can add to a command.
bool IsMailbox(std::string_view address);

// The address and display name of one address as a user writes it; nothing when the text is not
// exactly one mailbox (a list, a path with parameters after it, a name with control characters).
// The address is never cut: one too long is refused.
std::optional<TvxMailAddress> ParseUserAddress(std::string_view text);

}  // namespace smtp
