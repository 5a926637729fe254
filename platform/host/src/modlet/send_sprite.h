// "SendSprite CHANNEL, #HANDLER[, ARGUMENT]..." as the evaluator reads it from a "do" command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct SendSpriteCommand {
  std::int32_t channel = 0;
  std::string handler;  // without the "#"
  std::vector<std::int32_t> arguments;
};

// None for any other command, or when the channel or an argument is not a whole number.
std::optional<SendSpriteCommand> parseSendSprite(const std::string& command);

}  // namespace host
