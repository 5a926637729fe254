// Values written as text on a harness command line or in a score file (an integer, a float, a
// list "[a,b]", a symbol "#name", else a text), and result codes as the harness writes them.
#pragma once

#include <string>

#include "host/modlet_abi.h"

namespace host {

class ModletHost;

modlet::Symbol symbolOfName(ModletHost& host, const std::string& name);
// A result code as "0x800407D5".
std::string resultText(modlet::Result result);
// The caller releases the value through the host's values.
modlet::HostValue valueOfText(ModletHost& host, const std::string& text);

}  // namespace host
