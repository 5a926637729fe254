// The host's ends of a player's events: the host's scripting ("do" and "the result"), and the
// sprite host the actor hands over with SetSpriteContext, which takes "VREvent" messages and may
// carry a cue sink.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/host_kind.h"
#include "player/cue_points.h"

namespace cinebox {

class PlayerScriptHost {
 public:
  virtual ~PlayerScriptHost() = default;
  // 1: the host answers the scripting interface; 0: the older host interface; else neither.
  virtual int32_t hostKind() const = 0;
  // The text of a handler symbol as the host gives it (a 256-byte buffer: at most 255
  // characters), or none.
  virtual std::optional<std::string> symbolText(int32_t symbol) = 0;
  // Calls the host's "do" handler with the command; any result is discarded. False when the
  // scripting interface is missing.
  virtual bool doCommand(const std::string& command) = 0;
  // "the result" through the host's "value" handler, as a symbol's text; none when it is not a
  // symbol or on any failure.
  virtual std::optional<std::string> resultSymbol() = 0;
  // The stage window's handle as the host's stage describes it; 0 when any link is missing.
  virtual uintptr_t stageWindow() = 0;
};

class CueSink {
 public:
  virtual ~CueSink() = default;
  virtual int32_t cueEvent(int32_t index, const CuePointInfo& cue) = 0;
};

class SpriteHost {
 public:
  virtual ~SpriteHost() = default;
  // Sends "VREvent" with the handler symbol, then the integers; false when the sprite host does
  // not answer the interface that takes it.
  virtual bool sendVrEvent(int32_t symbol, const std::vector<int32_t>& integers) = 0;
  // The sprite host's cue sink, or none.
  virtual std::shared_ptr<CueSink> cueSink() = 0;
};

}  // namespace cinebox
