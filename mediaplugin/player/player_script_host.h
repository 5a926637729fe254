// The players' scripting host over the authoring host's interfaces: handler names from the host's
// values, "do" and "the result" through its scripting interface, and its stage window.
#pragma once

#include "frame/plugin_context.h"
#include "player/movie_player.h"

namespace cinebox {

class ModletScriptHost : public PlayerScriptHost {
 public:
  explicit ModletScriptHost(const PluginContext& context) : context_(context) {}
  int32_t hostKind() const override;
  std::optional<std::string> symbolText(int32_t symbol) override;
  bool doCommand(const std::string& command) override;
  std::optional<std::string> resultSymbol() override;
  uintptr_t stageWindow() override;
  // What the host's "value" handler answers for the expression, as an integer; 0 on any failure
  // and on hosts without the scripting interface.
  int32_t integerValue(const std::string& expression);

 private:
  const PluginContext& context_;
};

// The one the plug-in's players share, made for the library's context on first use.
ModletScriptHost& SharedScriptHost(const PluginContext& context);

// What the plug-in's players stand on: the shared scripting host, the process's QuickTime VR
// binding (made on first use) and the context's pump message, with the given drawing destination.
PlayerServices PluginPlayerServices(const PluginContext& context, DrawDestination* destination);

}  // namespace cinebox
