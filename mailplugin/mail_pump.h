// Long encoding and decoding loops let the calling thread's window messages run, so the host stays
// painted and socket notices arrive. The plug-in installs the real pump; without one nothing is pumped.
#pragma once

namespace smtp {

using MessagePump = void (*)();

// Installs the pump (nullptr: none). Process-wide; the pump itself serves the calling thread.
void setMessagePump(MessagePump pump);
MessagePump messagePump();

// Runs the installed pump once, if any.
void pumpMessages();

}  // namespace smtp
