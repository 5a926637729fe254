// The mailboxes of a received address header (From, To, Cc, Bcc) as mail programs write them: quoted
// names with their escapes, comments, encoded words in names, groups and obsolete forms.
#pragma once

#include <string_view>
#include <vector>

#include "mail_address.h"

namespace smtp {

// Every mailbox of an unfolded header value, in order. A group ("Team: a@x, b@x;") gives its members
// and an empty group nothing. Encoded words are decoded in display names only, never in addresses.
// A mailbox without a display name takes a comment beside it as its name ("a@x (Ann)"). Names and
// addresses are cut to 255 bytes, names on a character. A "<" without its ">" gives a last mailbox
// without an address, named by the header's text from that mailbox's start.
std::vector<TvxMailAddress> ParseAddressList(std::string_view value);

}  // namespace smtp
