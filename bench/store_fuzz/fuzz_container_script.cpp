// com_container's script: any text parses into steps or names the line it stops at; every
// integer that reaches a step fits the 32 bits it is passed as.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const container::ParsedScript script =
      container::parseScript(std::string(reinterpret_cast<const char*>(data), size));
  if (script.errorLine < 0 || (script.errorLine > 0 && script.error.empty())) std::abort();
  for (const container::ScriptStep& step : script.steps) {
    if (step.milliseconds < 0) std::abort();
    for (const container::ScriptValue& value : step.arguments)
      if (value.kind == container::ScriptValue::Kind::Integer &&
          (value.integer < std::numeric_limits<int32_t>::min() ||
           value.integer > std::numeric_limits<int32_t>::max()))
        std::abort();
  }
  return 0;
}
