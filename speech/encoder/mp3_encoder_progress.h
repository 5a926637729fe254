// The encoder's own account of how far it has come: it writes a progress line to its standard
// error every few frames ("  1100/2299   (48%)| ..."), each ended by a carriage return.
#pragma once

#include <QByteArray>
#include <optional>

namespace Mp3Encoder {

// The percentage of the last whole progress line in `output` (the end of what the encoder wrote
// to its standard error); nothing when it holds none.
std::optional<int> LastProgressPercent(const QByteArray& output);

}  // namespace Mp3Encoder
