// Result codes as one-line texts: eight hexadecimal digits, " - " and the code's message.
#pragma once

#include <QString>
#include <cstdint>

namespace mrm {

// "80AA0005 - Unable to read input file"; a code the table does not hold gives "Unknown Error".
QString GetErrorMessage(int32_t code);

}  // namespace mrm
