// The bridge binding on the fake bridge: initialisation, cleanup and the argument forms.
#include "control_fixture.h"
#include "mrm_tts_inf.h"

namespace mrm {
namespace {

using testing::ControlTest;
using testing::voiceId;

// Fixture for the bridge binding itself.
class MrmTtsInf : public ControlTest {};

// A failed Init is answered with its code and nothing further is called. The next call tries Init
// again, and once it succeeds later calls go straight to the bridge.
TEST_F(MrmTtsInf, AFailedInitIsRetriedAndASuccessfulOneIsNotRepeated) {
  TMrmTTS control;
  fake::script("Mrm_TTSInit", kEFail);
  EXPECT_EQ(control.Pause(), kEFail);
  EXPECT_EQ(calls(), std::vector<std::string>{"Mrm_TTSInit(window)"});
  fake::script("Mrm_TTSInit", kOk);
  EXPECT_EQ(control.Pause(), kOk);
  auto first = calls();
  // Between Init and Pause come the settings sent after initialisation.
  EXPECT_EQ(first.front(), "Mrm_TTSInit(window)");
  EXPECT_EQ(first.back(), "Mrm_TTSPause()");
  EXPECT_EQ(control.Pause(), kOk);
  EXPECT_EQ(calls(), std::vector<std::string>{"Mrm_TTSPause()"});
}

// While one holder lives, acquire answers the same binding. Cleanup is called when the last holder
// goes, and only if Init succeeded.
TEST_F(MrmTtsInf, CleanupOnlyWhenInitialised) {
  { auto binding = TMrmTTSInf::acquire(); }
  EXPECT_TRUE(calls().empty());
  {
    auto binding = TMrmTTSInf::acquire();
    EXPECT_EQ(binding->Init(0), kOk);
    EXPECT_EQ(binding, TMrmTTSInf::acquire());
  }
  EXPECT_EQ(calls(), (std::vector<std::string>{"Mrm_TTSInit(window)", "Mrm_TTSCleanup()"}));
}

TEST_F(MrmTtsInf, TextArrivesAsAPointerToAPointerToAZeroTerminatedCopy) {
  auto binding = TMrmTTSInf::acquire();
  int32_t stream = 0;
  // Each bool reaches the bridge in order, as -1 for true and 0 for false. The stream comes back
  // from the bridge, 2 after the second speak, and non-ASCII text arrives intact.
  EXPECT_EQ(binding->Speak(0, "", false, true, false, true, stream), kOk);
  EXPECT_EQ(binding->Speak(0, "Caffè", true, false, true, false, stream), kOk);
  EXPECT_EQ(stream, 2);
  // ChangeVoice takes the id as UTF-8 bytes.
  EXPECT_EQ(binding->ChangeVoice(voiceId("V_ANNA").toUtf8()), kOk);
  binding->ResetSaveToWave();
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         "Mrm_TTSSpeak(\"\", 0, -1, 0, -1)",
                         "Mrm_TTSSpeak(\"Caffè\", -1, 0, -1, 0)",
                         "Mrm_TTSChangeVoice(\"" + voiceId("V_ANNA").toStdString() + "\")",
                         "Mrm_TTSResetSaveToWave()",
                     }));
}

}  // namespace
}  // namespace mrm
