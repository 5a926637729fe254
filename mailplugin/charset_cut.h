// Cutting text that is in a known character set without splitting one of its characters: decoded
// header values keep the bytes of the set they were sent in (UTF-8, GB18030, Shift_JIS, ISO-2022-JP
// and the like), so a byte limit must respect that set's characters, not only UTF-8's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace smtp {

// At most `limit` bytes of `text`, which is in `charset` (a MIME name, any case), ending on a
// character. A text of a 7-bit shifting set (ISO-2022-JP and kin) cut while shifted ends with the
// return to ASCII, within the limit. A set this code does not know is cut as cutOnCharacter cuts.
std::string cutInCharset(std::string_view text, std::size_t limit, std::string_view charset);

}  // namespace smtp
