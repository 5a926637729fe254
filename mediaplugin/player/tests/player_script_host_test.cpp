/*
 * Tests a script host built on the plug-in, which sends command text to the host, reads the
 * handler's result back as a symbol, and clips symbol text to 255 characters. A host without
 * scripting gets no commands and no results. Each test calls InitPlugin in its body, after the
 * fixture has built `scriptHost`, so the host kind set beforehand is the one the plug-in starts
 * with.
 */
#include "player/player_script_host.h"
#include "frame/tests/cinebox_host_fixture.h"

namespace cineboxtest {
namespace {

using cinebox::ModletScriptHost;

class PlayerScriptHostTest : public CineboxHost {
 protected:
  modlet::Symbol symbol(const char* text) {
    // Starts at 0, so a lookup that writes nothing gives symbol 0.
    modlet::Symbol s = 0;
    host.values()->ops->symbolOfText(host.values(), text, &s);
    return s;
  }
  ModletScriptHost scriptHost{cinebox::Plugin()};
};

TEST_F(PlayerScriptHostTest, SendsCommandsAndReadsTheResultAsASymbol) {
  cinebox::InitPlugin(host.callback());
  ASSERT_EQ(scriptHost.hostKind(), cinebox::kHostKindScripting);
  std::string longName(300, 'n');
  EXPECT_EQ(scriptHost.symbolText(int32_t(symbol("enterNode"))), "enterNode");
  // A 300-character name comes back cut to its first 255 characters.
  EXPECT_EQ(scriptHost.symbolText(int32_t(symbol(longName.c_str()))), std::string(255, 'n'));

  host.setHandlerResult("leaveNode", "#Cancel");
  host.setHandlerResult("moved", "7");
  EXPECT_TRUE(scriptHost.doCommand("SendSprite 1, #leaveNode, 1, 2"));
  EXPECT_EQ(scriptHost.resultSymbol(), "Cancel");
  EXPECT_TRUE(scriptHost.doCommand("SendSprite 1, #moved"));
  EXPECT_EQ(scriptHost.resultSymbol(), std::nullopt);  // an integer is no symbol
  EXPECT_EQ(host.transcript(),
            (std::vector<std::string>{"SendSprite 1, #leaveNode, 1, 2", "SendSprite 1, #moved"}));
  EXPECT_NE(scriptHost.stageWindow(), 0u);
  // No host value made while sending commands or reading results is left alive.
  EXPECT_EQ(host.liveValues(), 0u);
}

TEST_F(PlayerScriptHostTest, AHostWithoutScriptingGetsNothing) {
  // Set before InitPlugin, so the plug-in starts against a host that offers no scripting.
  host.setKind(host::ModletHost::Kind::None);
  cinebox::InitPlugin(host.callback());
  EXPECT_FALSE(scriptHost.doCommand("SendSprite 1, #moved"));
  EXPECT_EQ(scriptHost.resultSymbol(), std::nullopt);
  EXPECT_EQ(scriptHost.stageWindow(), 0u);
  EXPECT_TRUE(host.transcript().empty());
}

}  // namespace
}  // namespace cineboxtest
