// Without any bridge beside this code: one message at the binding's creation, and every operation
// answers "Engine has not been initialized" without reaching anything.
#include <gtest/gtest.h>

#include "forms/dialogs.h"
#include "mrm_er_msg.h"
#include "mrm_tts.h"
#include "sapi/engine.h"
#include "speechbridge/mrm_bridge.h"

namespace mrm {
namespace {

TEST(MrmTtsInf, AMissingLibraryIsToldOnceAndNothingIsCalled) {
  sapi::selectEngine(sapi::EngineKind::Fake);
  forms::ScriptedDialogs dialogs;
  auto prompts = [&] {
    std::vector<QString> texts;
    for (const auto& r : dialogs.boxRequests)
      if (r.prompt != "No Sound output device detected.") texts.push_back(r.prompt);
    return texts;
  };
  TMrmTTS first, second;
  EXPECT_EQ(prompts(), std::vector<QString>{"Unable to load MrmMS5in.dll"});
  first.setText("Hello");
  EXPECT_EQ(first.Speak(), kEngineNotInitialized);
  EXPECT_EQ(second.WaitUntilDone(10), kEngineNotInitialized);
  first.setVolume(70);
  EXPECT_EQ(first.Volume(), 70);
  EXPECT_EQ(prompts(), (std::vector<QString>{"Unable to load MrmMS5in.dll", GetErrorMessage(kEngineNotInitialized)}));
}

}  // namespace
}  // namespace mrm
