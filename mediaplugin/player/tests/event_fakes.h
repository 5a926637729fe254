// Recording fakes of the host's ends of player events.
#pragma once

#include <functional>
#include <map>

#include "player/sprite_host.h"

namespace cinebox::testing {

// Answers every call from public fields; the kind starts as the scripting interface, and
// symbolText cuts the text to 255 characters.
class FakeScriptHost : public PlayerScriptHost {
 public:
  int32_t hostKind() const override { return kind; }
  std::optional<std::string> symbolText(int32_t symbol) override {
    auto found = symbols.find(symbol);
    if (found == symbols.end()) return std::nullopt;
    return found->second.substr(0, 255);  // what a 256-byte buffer holds
  }
  // Every command is recorded even when scripting is false, and onCommand runs before the answer,
  // so a test can set the result the player reads next.
  bool doCommand(const std::string& command) override {
    commands.push_back(command);
    if (onCommand) onCommand(command);
    return scripting;
  }
  std::optional<std::string> resultSymbol() override { return result; }
  uintptr_t stageWindow() override { return stage; }

  int32_t kind = kHostKindScripting;
  bool scripting = true;
  std::map<int32_t, std::string> symbols;
  std::vector<std::string> commands;
  std::optional<std::string> result;
  uintptr_t stage = 0;
  std::function<void(const std::string&)> onCommand;
};

// Records each cue's index, time and name, and always answers 0.
class FakeCueSink : public CueSink {
 public:
  int32_t cueEvent(int32_t index, const CuePointInfo& cue) override {
    cues.push_back({index, cue.time, std::string(cue.name)});
    return 0;
  }
  struct Cue {
    int32_t index, time;
    std::string name;
    friend bool operator==(const Cue&, const Cue&) = default;
  };
  std::vector<Cue> cues;
};

class FakeSpriteHost : public SpriteHost {
 public:
  bool sendVrEvent(int32_t symbol, const std::vector<int32_t>& integers) override {
    // With answersVrEvents false nothing is recorded; otherwise the symbol comes first, then the
    // integers, the same order CallbackSpriteHost sends.
    if (!answersVrEvents) return false;
    std::vector<int32_t> message{symbol};
    message.insert(message.end(), integers.begin(), integers.end());
    vrEvents.push_back(message);
    return true;
  }
  std::shared_ptr<CueSink> cueSink() override { return sink; }

  bool answersVrEvents = true;
  // Starts non-null, so a player gets a cue sink unless a test resets it.
  std::shared_ptr<FakeCueSink> sink = std::make_shared<FakeCueSink>();
  std::vector<std::vector<int32_t>> vrEvents;
};

}  // namespace cinebox::testing
