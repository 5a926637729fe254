// Beside a bridge that lacks some entry points: those are never called.
#include "control_fixture.h"

namespace mrm {
namespace {

class MrmTtsInf : public testing::ControlTest {};

TEST_F(MrmTtsInf, AMissingEntryPointAnswersNotSupportedAndIsNeverCalled) {
  TMrmTTS control;
  EXPECT_EQ(control.Skip(2), kFunctionNotSupported);
  EXPECT_EQ(control.Pause(), kFunctionNotSupported);
  EXPECT_EQ(control.Resume(), kOk);
  for (const std::string& call : calls()) {
    EXPECT_EQ(call.find("Mrm_TTSSkip"), std::string::npos);
    EXPECT_EQ(call.find("Mrm_TTSPause"), std::string::npos);
  }
}

}  // namespace
}  // namespace mrm
