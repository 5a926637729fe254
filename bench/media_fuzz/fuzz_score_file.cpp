// Any bytes as the demo player's score file: every line is read or the first one that is not is
// named; what is read holds only commands the player can run, each found again at its frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "host/sprite_score.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const host::ScoreFile score = host::readScore(in);
  for (const host::ScoreCommand& command : score.commands) {
    if (command.line < 1) std::abort();
    bool found = false;
    for (const host::ScoreCommand* atFrame : score.at(command.frame)) found |= atFrame == &command;
    if (!found) std::abort();
    host::frameStartMs(command.frame, 30.0);
    if (command.target == host::ScoreCommand::Target::Mouse)
      host::buttonsAfter(command.mouse.kind, command.mouse.buttons.value_or(0));
  }
  return 0;
}
